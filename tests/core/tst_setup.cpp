/*
 * Checks the settings rules and the settings screen against a real database, reading the stored
 * values back with SQL instead of trusting the widgets. Settings live in two rows: the company
 * row, read through the fixture's connection, and the workstation row, read through the connection
 * behind CompanyLoc. Some tests call Setup directly, others drive TSetup with clicks and keys and
 * then close it, because closing is what writes pending edits. A scripted prompter stands in for
 * message boxes, so a test can count the messages and answer questions. Each test starts from its
 * own fixture, so no stored value carries over.
 */
#include "corefixture.h"
#include "currencies.h"
#include "emailsender.h"
#include "screens/setupscreen.h"
#include "setup.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Three different contents, so a picture that was emptied or swapped by mistake shows up in the
// comparison.
const QByteArray logoBytes("LOGO-PICTURE");
const QByteArray titleBytes("TITLE-PICTURE");
const QByteArray frontBytes("FRONT-PICTURE");

} // namespace

// Holds the backend name for the whole run and a fixture for the current test. The two private
// helpers read one column each from the company row and the workstation row.
class TestSetup : public QObject {
    Q_OBJECT
public:
    explicit TestSetup(QString backend) : backend_(std::move(backend)) {}

private slots:
    // QtTest calls this before each test function and again before each data row, so the nine rows
    // of the picture test get nine fixtures.
    void init() { f_ = std::make_unique<CoreFixture>(backend_); }
    // Frees the fixture before the next init builds another; without it, the assignment in init
    // would create the new fixture while the old one still exists. Screens are local to the test
    // bodies, so they are gone by the time this runs.
    void cleanup() { f_.reset(); }
    void eachCrossEmptiesItsOwnPicture_data();
    void eachCrossEmptiesItsOwnPicture();
    void pictureLoadedFromFile();
    void labelFileChosen();
    void everySettingTypedIsStoredAndRead();
    void passwordsAreNotShown();
    void exitStoresPendingWorkstationEdit();
    void referenceBoxesSetTheirOwnDocuments();
    void repairOfferedExceptOnAServer_data();
    void repairOfferedExceptOnAServer();

private:
    // Goes to the database and past the datasets, so a value that is still an unposted edit is not
    // mistaken for a stored one.
    QByteArray companyPicture(const QString& column)
    {
        Connection& c = f_->db();
        return f_->scalar(QStringLiteral("SELECT %1 FROM {Company}").arg(c.quote(column))).toByteArray();
    }
    QVariant station(const QString& column)
    {
        // CompanyLoc may have a connection of its own; when it has none, the workstation row is
        // looked up in the main database.
        Connection& w = f_->dm().CompanyLoc.connection() ? *f_->dm().CompanyLoc.connection() : f_->db();
        // This query runs on the connection itself, so the {Company} placeholder is expanded here
        // by that connection's dialect.
        return w.scalar(w.dialect().expandNames(QStringLiteral("SELECT %1 FROM {Company}").arg(w.quote(column))));
    }

    QString backend_;
    std::unique_ptr<CoreFixture> f_;
};

void TestSetup::eachCrossEmptiesItsOwnPicture_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("databasetype");
    const std::pair<Setup::Picture, const char*> crosses[] = {{Setup::Picture::Logo, "logo"},
                                                               {Setup::Picture::InvoiceTitle, "invoice title"},
                                                               {Setup::Picture::FrontImage, "front background"}};
    // Three pictures times three database types give nine rows, named like "logo, databasetype 0".
    for (const auto& [picture, name] : crosses)
        for (int type : {0, 1, 2})
            QTest::addRow("%s, databasetype %d", name, type) << int(picture) << type;
}

// The "X" beside a picture empties that picture and no other, whatever the
// database.
void TestSetup::eachCrossEmptiesItsOwnPicture()
{
    QFETCH(int, picture);
    QFETCH(int, databasetype);
    // All three pictures are filled first, so that the two which must survive have something to
    // lose.
    f_->setCompany({{QStringLiteral("logo"), logoBytes},
                    {QStringLiteral("SalesInvoiceTitle"), titleBytes},
                    {QStringLiteral("frontimage"), frontBytes}});
    Dataset& loc = f_->dm().CompanyLoc;
    // The database type belongs to the workstation row and has to be posted before clearPicture
    // runs, so that the call meets a stored value and no open edit.
    loc.edit();
    loc.field(QStringLiteral("databasetype")).setValue(databasetype);
    QVERIFY(loc.post());

    Setup(f_->dm(), f_->prompter()).clearPicture(Setup::Picture(picture));
    const auto emptied = Setup::Picture(picture);
    // A column that reads back as NULL becomes an empty QByteArray, which compares equal to
    // QByteArray(), so both NULL and zero-length data count as emptied.
    QCOMPARE(companyPicture(QStringLiteral("logo")), emptied == Setup::Picture::Logo ? QByteArray() : logoBytes);
    QCOMPARE(companyPicture(QStringLiteral("SalesInvoiceTitle")),
             emptied == Setup::Picture::InvoiceTitle ? QByteArray() : titleBytes);
    QCOMPARE(companyPicture(QStringLiteral("frontimage")), emptied == Setup::Picture::FrontImage ? QByteArray() : frontBytes);
}

void TestSetup::pictureLoadedFromFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("stamp.png"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The length is given explicitly: eight signature bytes plus the seven of "-stamp-" make 15.
    out.write(QByteArray("\x89PNG\r\n\x1a\n-stamp-", 15));
    // Closing flushes QFile's buffer; loadPicture opens the file by name and could otherwise find
    // it still empty.
    out.close();
    Setup setup(f_->dm(), f_->prompter());
    QVERIFY(setup.loadPicture(Setup::Picture::Stamp, file));
    QCOMPARE(companyPicture(QStringLiteral("SignatureFile")), QByteArray("\x89PNG\r\n\x1a\n-stamp-", 15));

    // Cancelled, or a file that cannot be read: nothing changes.
    QVERIFY(!setup.loadPicture(Setup::Picture::Logo, QString()));
    // An empty file name stands for a cancelled dialog and must stay silent, which also makes the
    // count of one below belong to the missing file alone.
    QVERIFY(f_->prompter().messages().isEmpty());
    QVERIFY(!setup.loadPicture(Setup::Picture::Logo, dir.filePath(QStringLiteral("missing.bmp"))));
    QCOMPARE(f_->prompter().messages().size(), 1);
    QVERIFY(f_->prompter().messages().first().text.startsWith(QStringLiteral("The picture \"")));
    // A failed load must not leave the company row in edit state, or a later post could store a
    // half-made change.
    QCOMPARE(f_->dm().Company.state(), DatasetState::Browse);
    QVERIFY(companyPicture(QStringLiteral("logo")).isEmpty());
}

void TestSetup::labelFileChosen()
{
    Setup setup(f_->dm(), f_->prompter());
    // An empty name is again a cancelled choice: no message, so no hint to restart either.
    setup.chooseLabelFile(QStringLiteral("BarcodeFile"), QString());
    QVERIFY(f_->prompter().messages().isEmpty());
    setup.chooseLabelFile(QStringLiteral("BarcodeSerial"), QStringLiteral("/labels/Serial 40x25.json"));
    QCOMPARE(station(QStringLiteral("BarcodeSerial")).toString(), QStringLiteral("/labels/Serial 40x25.json"));
    // The whole list is compared, so the hint must have come exactly once over both calls.
    QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Info),
             QStringList{QStringLiteral("Please restart application for take effect")});
    setup.choosePrinter(QStringLiteral("reciptprinter"), QStringLiteral("EPSON TM-T88"));
    QCOMPARE(station(QStringLiteral("reciptprinter")).toString(), QStringLiteral("EPSON TM-T88"));
}

// Typed, ticked and chosen on the screen, stored when it closes, and read
// back from the database and by the code that uses it.
void TestSetup::everySettingTypedIsStoredAndRead()
{
    // The branches and the account are inserted before the screen exists, so that its lists can
    // offer them. The second branch gives the list a wrong entry that could be picked.
    const qint64 store = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Deira Store")}});
    f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Al Quoz Store")}});
    const qint64 cash = f_->insertRow(QStringLiteral("Cash_Accounts"), {{QStringLiteral("accountname"), QStringLiteral("Card Machine")}});
    TSetup screen;
    screen.setPrompter(f_->prompter());
    screen.show();
    // The typing below moves the keyboard focus, which needs a window that is really on display.
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QCOMPARE(screen.PageControl1->currentIndex(), 0);

    // Selecting everything first makes the keys replace the old text. Giving up the focus at the
    // end matters too: that is when a QLineEdit reports that editing is finished.
    auto type = [](QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        box->clearFocus();
    };
    // Setting the index from code does not emit activated, which Qt keeps for choices made by the
    // user, so the signal is sent by hand.
    auto choose = [](QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    const std::pair<QLineEdit*, QString> companyTexts[] = {
        {screen.DBCompnayname, "Velmora Trading LLC"}, {screen.DBaddress1, "Shop 4, Karama"},
        {screen.DBaddress2, "P.O. Box 11223"},         {screen.DBphone, "04 334 5566"},
        {screen.DBmobile, "050 111 2233"},             {screen.DBemail, "sales@velmora.example"},
        {screen.DBTrnNumber, "100987654300003"}};
    for (const auto& [box, text] : companyTexts)
        type(box, text);
    // Kept out of the list above because the stored tax is compared as a number, where "5" and 5.0
    // are equal, and not as text.
    type(screen.DBSalesTaxt, QStringLiteral("5"));
    const std::pair<QLineEdit*, QString> stationTexts[] = {
        {screen.DBPOSName, "3"},          {screen.DBserver, "db.velmora.lan:5433"},
        {screen.DBdatabase, "velmora"},   {screen.DBsqlusername, "shop"},
        {screen.DBpassword, "pg secret"}, {screen.DBemailid, "sales@velmora.example"},
        {screen.DBEmailpassword, "app-password-1"}, {screen.DBEmailServer, "smtp.velmora.example"},
        {screen.DBEmailServerPort, "58x"}};
    for (const auto& [box, text] : stationTexts)
        type(box, text);
    // A click toggles, so the later checks for true rely on each of these boxes starting unticked.
    for (QCheckBox* box : {screen.DBPDC, screen.DBSalesInvoiceItemDelete, screen.DBSalesInvoiceNew, screen.DBpurchaseprice,
                           screen.DBforgencurrency, screen.DBlastsalesprice, screen.DBSalesPriceUpdate,
                           screen.DBsalesmanmsg, screen.DBitemcodeprintsales, screen.DBitemcodeprintorders,
                           screen.DBprintpreviewsales, screen.DBBarcodeSerialPrintName, screen.DBBarcodeSerialPrintPrice,
                           screen.DBpos_invoice, screen.DBBackupdatabase})
        box->click();
    choose(screen.DBroundofftype, 2);
    choose(screen.DBSalesScreenType, 1);
    choose(screen.DBPOSClosingType, 1);
    choose(screen.DBSalesInvoiceSortType, 1);
    choose(screen.DBSalesInvoiceType, 6);
    choose(screen.DBdatabasetype, 1);
    choose(screen.DBNontax, 1);
    // In the yes/no lists index 0 is stored as true and index 1 as false: stores and NTSystem are
    // expected true below, AskStores false.
    choose(screen.DBstores, 0);
    choose(screen.DBNTSystem, 0);
    choose(screen.DBAskStores, 1);
    // Looked up by text, so the test does not depend on the order of the list.
    choose(screen.DBLookupComboBox1, screen.DBLookupComboBox1->findText(QStringLiteral("Deira Store")));
    choose(screen.DBLookupComboBox2, screen.DBLookupComboBox2->findText(QStringLiteral("Card Machine")));
    // Expected in the workstation row as EmailServerType 1.
    screen.RadioOther->click();
    screen.DBinvoicefooter->setPlainText(QStringLiteral("Goods once sold\nare not returned."));
    screen.BtnExitClick();
    QVERIFY(!screen.isVisible());
    // No message up to here, so the single one counted further down must come from the e-mail
    // sender.
    QVERIFY(f_->prompter().messages().isEmpty());

    Connection& c = f_->db();
    auto company = [&](const char* column) {
        return f_->scalar(QStringLiteral("SELECT %1 FROM {Company}").arg(c.quote(QString::fromLatin1(column))));
    };
    // The column name is the box's object name without its first two letters, so a box named
    // "DBphone" is checked against column "phone". Renaming a box therefore breaks this lookup.
    for (const auto& [box, text] : companyTexts)
        QCOMPARE(company(qPrintable(box->objectName().mid(2))).toString(), text);
    QCOMPARE(company("SalesTaxt").toDouble(), 5.0);
    for (const char* column : {"purchaseprice", "lastsalesprice", "SalesPriceUpdate", "salesmanmsg", "pos_invoice", "stores",
                               "NTSystem"})
        QVERIFY2(company(column).toBool(), column);
    QVERIFY(!company("AskStores").toBool());
    QCOMPARE(company("forgencurrency").toInt(), 1);
    QCOMPARE(company("roundofftype").toInt(), 2);
    QCOMPARE(company("SalesScreenType").toInt(), 1);
    QCOMPARE(company("POSClosingType").toInt(), 1);
    QCOMPARE(company("SalesInvoiceSortType").toInt(), 1);
    QCOMPARE(company("Nontax").toInt(), 1);
    // The list shows the account's name, but the row holds its key, as returned by insertRow.
    QCOMPARE(company("Cashaccountid").toLongLong(), cash);
    QCOMPARE(company("invoicefooter").toString(), QStringLiteral("Goods once sold\nare not returned."));

    for (const auto& [box, text] : stationTexts)
        QCOMPARE(station(box->objectName().mid(2)).toString(), text);
    for (const char* column : {"PDC", "SalesInvoiceItemDelete", "SalesInvoiceNew", "itemcodeprintsales", "itemcodeprintorders",
                               "printpreviewsales", "BarcodeSerialPrintName", "BarcodeSerialPrintPrice", "Backupdatabase"})
        QVERIFY2(station(QString::fromLatin1(column)).toBool(), column);
    QCOMPARE(station(QStringLiteral("SalesInvoiceType")).toInt(), 6);
    QCOMPARE(station(QStringLiteral("databasetype")).toInt(), 1);
    QCOMPARE(station(QStringLiteral("EmailServerType")).toInt(), 1);
    // As with the account, the key of "Deira Store" is stored and not its name.
    QCOMPARE(station(QStringLiteral("defualtsotre")).toLongLong(), store);

    // Read by those who use them: the printing's layout and the e-mail
    // sender's account (its port typed wrongly on purpose).
    QCOMPARE(InvoiceLayout::current(f_->dm()), 6);
    EmailSender sender;
    sender.Emailto = QStringLiteral("customer@example.test");
    // The send must fail on the port "58x", which was stored as typed, and the message has to
    // quote that text.
    QVERIFY(!sender.BtnSendEmail(f_->dm(), f_->prompter()));
    QCOMPARE(f_->prompter().messages().size(), 1);
    QVERIFY(f_->prompter().messages().first().text.contains(QStringLiteral("\"58x\", is not a port number")));

    // Shown again as stored.
    screen.show();
    QCOMPARE(screen.DBLookupComboBox1->currentText(), QStringLiteral("Deira Store"));
    QCOMPARE(screen.DBLookupComboBox2->currentText(), QStringLiteral("Card Machine"));
    QCOMPARE(screen.DBSalesInvoiceType->currentIndex(), 6);
    QCOMPARE(screen.DBAskStores->currentText(), QStringLiteral("No"));
    QVERIFY(screen.RadioOther->isChecked());
    QCOMPARE(screen.DBEmailServer->text(), QStringLiteral("smtp.velmora.example"));
    screen.close();
}

void TestSetup::passwordsAreNotShown()
{
    Dataset& loc = f_->dm().CompanyLoc;
    loc.edit();
    // Each value contains one of the words searched for below: "password" here, "secret" in the
    // next.
    loc.field(QStringLiteral("Emailpassword")).setValue(QStringLiteral("app-password-1"));
    loc.field(QStringLiteral("password")).setValue(QStringLiteral("pg secret"));
    QVERIFY(loc.post());
    TSetup screen;
    screen.show();
    for (QLineEdit* box : {screen.DBEmailpassword, screen.DBpassword}) {
        QCOMPARE(box->echoMode(), QLineEdit::Password);
        // displayText gives what the box paints, mask characters included, while text() would
        // return the real value.
        QVERIFY(!box->displayText().contains(QStringLiteral("secret")));
        QVERIFY(!box->displayText().contains(QStringLiteral("password")));
    }
    screen.close();
}

// "Exit" stores the company row; leaving stores the workstation row too.
void TestSetup::exitStoresPendingWorkstationEdit()
{
    TSetup screen;
    screen.setPrompter(f_->prompter());
    screen.show();
    screen.DBPDC->click();
    // Shows that the click left an unposted edit behind; without this the Browse state after the
    // exit would prove nothing.
    QCOMPARE(f_->dm().CompanyLoc.state(), DatasetState::Edit);
    screen.BtnExitClick();
    QCOMPARE(f_->dm().CompanyLoc.state(), DatasetState::Browse);
    QVERIFY(station(QStringLiteral("PDC")).toBool());
}

// Each box of "DOC Refrencess" sets the next number of its own document
// kind; "Refrencess Reset" empties the boxes.
void TestSetup::referenceBoxesSetTheirOwnDocuments()
{
    TSetup screen;
    screen.setPrompter(f_->prompter());
    screen.show();
    screen.PageControl1->setCurrentWidget(screen.TabDatabase);
    // Six different numbers, so a box wired to another document's table would give the wrong next
    // number there.
    const std::tuple<QLineEdit*, const char*, const char*, int> boxes[] = {
        {screen.Edit1, "Purchase_Main", "Purchase_Main_Id", 101}, {screen.Edit2, "Purchase_Main_Return", "Purchase_Main_Return_Id", 202},
        {screen.Edit4, "Sales_Main", "Sales_Main_Id", 303},       {screen.Edit6, "Sales_Main_Return", "Sales_Main_Return_ID", 404},
        {screen.PV, "CashIssuMain", "lineno", 505},               {screen.RV, "CashReciveMain", "lineno", 606}};
    for (const auto& [box, table, key, next] : boxes)
        QTest::keyClicks(box, QString::number(next));
    // Lets the reset go ahead if it asks for confirmation.
    f_->prompter().setDefaultAnswer(true);
    screen.BtnResetAllRef->click();
    QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Error), QStringList());
    for (const auto& [box, table, key, next] : boxes) {
        const QString t = QString::fromLatin1(table);
        // The number is proved by use: a row inserted without a key must receive it, so the first
        // new Sales_Main row gets 303.
        QCOMPARE(f_->insertRow(t, {{QStringLiteral("Date"), QDateTime(QDate(2026, 12, 9), QTime(10, 0))}}), qint64(next));
        // Setting the numbers leaves the boxes filled; emptying them is the job of the other
        // button, tested next.
        QCOMPARE(box->text(), QString::number(next));
    }
    screen.BtnRefReset->click();
    for (const auto& [box, table, key, next] : boxes)
        QVERIFY(box->text().isEmpty());
    screen.close();
}

void TestSetup::repairOfferedExceptOnAServer_data()
{
    // Type 1 is the one case where the button must be hidden; 0 and 2 both offer it.
    QTest::addColumn<int>("databasetype");
    QTest::addColumn<bool>("offered");
    QTest::newRow("file") << 0 << true;
    QTest::newRow("server") << 1 << false;
    QTest::newRow("ODBC") << 2 << true;
}

void TestSetup::repairOfferedExceptOnAServer()
{
    QFETCH(int, databasetype);
    QFETCH(bool, offered);
    Dataset& loc = f_->dm().CompanyLoc;
    loc.edit();
    loc.field(QStringLiteral("databasetype")).setValue(databasetype);
    // Posted before the screen is created, so the screen finds the type already stored.
    QVERIFY(loc.post());
    TSetup screen;
    screen.show();
    // Widgets on a page that is not current count as invisible, so without this step the button
    // would look hidden for every type.
    screen.PageControl1->setCurrentWidget(screen.TabDatabase);
    QCOMPARE(screen.BtnRepair->isVisible(), offered);
    screen.close();
}

STORVANE_TEST_MAIN_BACKENDS(TestSetup)

#include "tst_setup.moc"
