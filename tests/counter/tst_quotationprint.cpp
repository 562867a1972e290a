/*
 * Stores a sample quotation in a fresh database and checks what comes out of it: printed forms,
 * PDF files, e-mail, the WhatsApp queue and a workbook. A test usually picks a workstation layout,
 * calls quotation() and then the code under test, which receives the data module and works on the
 * quotation that is current in Orders_Main. Tests that write to the Documents folder must call
 * documents() first, because it sets the environment that decides where that folder is. Finished
 * PDFs are read back as text and most are compared with golden files, so pictures and positions
 * are not compared.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "emailsender.h"
#include "quotationprint.h"
#include "readback.h"
#include "salesfixture.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

namespace {

// Tests that fetch a column named golden hide this function behind a local variable, which is why
// they write ::golden() to reach it.
QString golden()
{
    return QStringLiteral(STORVANE_COUNTER_GOLDEN_DIR);
}

// The A5 form prints the time of printing.
QString withoutTime(QString text)
{
    // For example, "02:35 PM" becomes "hh:nn", so the golden text matches at whatever time the
    // test runs. The pattern needs two digits for the hour and the AM or PM; a time in another
    // format would stay in the text.
    return text.replace(QRegularExpression(QStringLiteral("\\b\\d\\d:\\d\\d (AM|PM)\\b")), QStringLiteral("hh:nn"));
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot whose name ends in _data only
// fills the table for the slot of the same name, and init() and cleanup() run around each row of
// that table. Rows therefore share no database, but they do share the process: environment
// variables and the current directory carry over from one row to the next.
class TestQuotationPrint : public QObject {
    Q_OBJECT
public:
    explicit TestQuotationPrint(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Built in init() and destroyed in cleanup(). dm() and prompter() dereference it, so they may
    // be used only between those two.
    std::unique_ptr<CoreFixture> f_;
    // Lives as long as the test object, so the homes of all cases lie side by side in it until the
    // whole run ends.
    QTemporaryDir dir_;
    // Id of the customer row that init() inserts; set again for each case, since each has a new
    // database.
    qint64 customer_ = 0;

    DataModule& dm() { return f_->dm(); }
    ScriptedPrompter& prompter() { return f_->prompter(); }

    // A home of its own per case, so each case starts with an empty Documents folder.
    QString documents()
    {
        // The name joins the test function and the data row, with other characters replaced:
        // pdfFile with "4: no PDF form" gives "home-pdfFile-4__no_PDF_form". A test without rows
        // has a null tag, which becomes an empty string. Two rows whose tags differ only in
        // replaced characters would share a home.
        const QString home = dir_.filePath(QStringLiteral("home-%1-%2")
                                               .arg(QString::fromLatin1(QTest::currentTestFunction()),
                                                    QString::fromLatin1(QTest::currentDataTag()))
                                               .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]")), QStringLiteral("_")));
        // Qt looks up the Documents folder through HOME and through user-dirs.dirs in
        // XDG_CONFIG_HOME. Both are redirected, so settings of the machine's own user cannot move
        // the folder elsewhere. The folder is not created here; a test that needs it beforehand
        // makes it itself.
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
        return home + QStringLiteral("/Documents");
    }

    // Sets the workstation's invoice layout number, which selects the quotation form unless
    // PrintType is "1".
    void setLayout(int layout) { setStation(*f_, {{QStringLiteral("SalesInvoiceType"), layout}}); }

    // A quotation entered as the screen enters it, so the rules give its
    // totals: 2 x 50.00 at 5 % and 5 x 229.00 at 0 %, 1250 with VAT.
    qint64 quotation(bool named = true, const QString& whatsApp = {})
    {
        // The total is 2 x 50.00 = 100 plus 5 VAT = 105, and 5 x 229.00 = 1145 without VAT,
        // together 1250. With named false the header has customer id 0 and account 1101, so it
        // does not refer to the customer inserted in init().
        QVariantMap h{{QStringLiteral("Costumer_Id"), named ? customer_ : 0},
                      {QStringLiteral("Costumer_Name"), named ? QStringLiteral("Customer A") : QStringLiteral("Cash Customer")},
                      {QStringLiteral("Accno"), named ? 1201 : 1101},
                      {QStringLiteral("Address"), QStringLiteral("4 Quay Street")},
                      {QStringLiteral("Phone"), QStringLiteral("050 111 2222")},
                      {QStringLiteral("Trnnumber"), QStringLiteral("TRN-A")},
                      {QStringLiteral("ShipmentAdddress"), QStringLiteral("Dock 9")},
                      {QStringLiteral("Remarks"), QStringLiteral("Urgent")},
                      {QStringLiteral("Username"), QStringLiteral("Admin")},
                      {QStringLiteral("WhatsAppNo"), whatsApp},
                      {QStringLiteral("Send"), 0}};
        const qint64 id = CoreFixture::store(dm().Orders_Main, h, QStringLiteral("Demand_id")).toLongLong();
        Dataset& header = dm().Orders_Main;
        // The date is set in a second edit, after the header is stored, so that the golden texts
        // do not depend on the day of the run.
        header.edit();
        header.field(QStringLiteral("date1")).setValue(QDateTime(QDate(2026, 3, 14), QTime(0, 0)));
        // A failure here ends the program, because QVERIFY returns without a value and so does not
        // fit a function that returns an id.
        if (!header.post())
            qFatal("quotation header not stored");
        // The first barcode is entered in lower case on purpose: the workbook test expects it back
        // as "A1", which is also how init() writes it in Stock. The second line has a barcode that
        // init() does not add to Stock, a remark, and no location or box number.
        const QList<QVariantMap> lines{
            {{QStringLiteral("Barcode"), QStringLiteral("a1")}, {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("Widget")},
             {QStringLiteral("Qty"), 2.0}, {QStringLiteral("Unit_Prince"), 50.0}, {QStringLiteral("VAT"), 5.0},
             {QStringLiteral("Location"), QStringLiteral("R1")}, {QStringLiteral("BoxNo"), QStringLiteral("BX-1")},
             {QStringLiteral("invoiced"), 0}},
            {{QStringLiteral("Barcode"), QStringLiteral("B2")}, {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("Cable")},
             {QStringLiteral("Qty"), 5.0}, {QStringLiteral("Unit_Prince"), 229.0}, {QStringLiteral("VAT"), 0.0},
             {QStringLiteral("Remarks"), QStringLiteral("grey")}, {QStringLiteral("invoiced"), 0}}};
        for (const QVariantMap& line : lines)
            if (CoreFixture::store(dm().Orders_Details, line, QStringLiteral("Demand_Id")).isNull())
                qFatal("quotation line not stored");
        // The print and send calls are given no id, so the header must stand on this quotation
        // when the function returns. A test that stores two quotations works on the later one from
        // then on.
        header.locate(QStringLiteral("Demand_id"), id);
        return id;
    }

    // Gives the queued WhatsApp rows in line order, each as number and file name. Names in braces
    // are expanded for the database in use before the query runs.
    QList<QStringList> outbox()
    {
        QList<QStringList> rows;
        Connection& w = dm().CompanyADO;
        QSqlQuery& q = w.exec(w.dialect().expandNames(QStringLiteral("SELECT {WhatsAppNo}, {fliename} FROM {WhatsAppSend} ORDER BY {Lineno}")));
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString()};
        // The query is held by reference, not owned here, so its result set is released explicitly
        // once the rows are copied.
        q.finish();
        return rows;
    }

    // Content of the header and line tables, taken before and after printing to show that printing
    // changed neither.
    QStringList quotationRows()
    {
        return snapshot(f_->db(), {QStringLiteral("Demands_Main"), QStringLiteral("Deman_Detail")});
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        f_->insertRow(QStringLiteral("CurrencyList"), {{QStringLiteral("CurrencyName"), QStringLiteral("AED")}, {QStringLiteral("CurrencyRate"), 1.0}});
        // A second currency lets a test tell the current row of the list from its first row.
        f_->insertRow(QStringLiteral("CurrencyList"), {{QStringLiteral("CurrencyName"), QStringLiteral("EUR")}, {QStringLiteral("CurrencyRate"), 4.0}});
        // Closed so that the next open reads the rows just inserted.
        dm().CurrencyList.close();
        // The e-mail test expects its message to go to this address, and quotation() uses the same
        // account number, 1201.
        customer_ = f_->insertRow(QStringLiteral("AccountsList"),
                                  {{QStringLiteral("AccNo"), 1201}, {QStringLiteral("AccountName"), QStringLiteral("Customer A")},
                                   {QStringLiteral("emailaddress"), QStringLiteral("a@customer.example")}});
        // The HS code and the weight are there for the delivery note.
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("A1")}, {QStringLiteral("Arabic_Name"), QStringLiteral("Widget")},
                                                {QStringLiteral("Sales_Price"), 50.0}, {QStringLiteral("Unit_Prince"), 30.0},
                                                {QStringLiteral("hscode"), QStringLiteral("8471.30")}, {QStringLiteral("weight"), 1.25}});
        f_->setCompany({{QStringLiteral("Compnayname"), QStringLiteral("Corner Shop")},
                        {QStringLiteral("address1"), QStringLiteral("4 Harbour Road")},
                        {QStringLiteral("phone"), QStringLiteral("04 555 1000")},
                        {QStringLiteral("mobile"), QStringLiteral("050 555 2000")},
                        {QStringLiteral("fax"), QStringLiteral("04 555 1001")},
                        {QStringLiteral("email"), QStringLiteral("shop@example.com")},
                        {QStringLiteral("TrnNumber"), QStringLiteral("100200300")},
                        {QStringLiteral("invoicefooter"), QStringLiteral("Prices valid for 30 days.")},
                        {QStringLiteral("SalesTaxt"), 5.0}});
        setStation(*f_, {{QStringLiteral("itemcodeprintorders"), true}});
    }

    void cleanup()
    {
        // Destroys the old fixture before the next one is built. Without this, the assignment in
        // init() would construct the new fixture while the old one still existed.
        f_.reset();
    }

    // ------------------------------------------------------------ words

    void amountInWords_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("words");
        QTest::newRow("thousands") << "AED" << 1250.0 << "AED ONE THOUSAND, TWO HUNDRED AND FIFTY ONLY";
        QTest::newRow("billion as printed") << "AED" << 1e9 << "AED ONE BLLION ONLY";
        QTest::newRow("tens and units") << "AED" << 21.0 << "AED TWENTY ONE ONLY";
        QTest::newRow("hundred") << "AED" << 100.0 << "AED ONE HUNDRED ONLY";
        QTest::newRow("zero") << "AED" << 0.0 << "AED ZERO ONLY";
        QTest::newRow("negative") << "AED" << -7.0 << "AED MINUS SEVEN ONLY";
        QTest::newRow("half goes to even, down") << "AED" << 10.5 << "AED TEN ONLY";
        QTest::newRow("half goes to even, up") << "AED" << 11.5 << "AED TWELVE ONLY";
        QTest::newRow("beyond 32 bits") << "AED" << 3e9 << "AED THREE BLLION ONLY";
        QTest::newRow("not a number") << "AED" << std::nan("") << "AED ZERO ONLY";
        QTest::newRow("no currency") << "" << 100.0 << "ONE HUNDRED ONLY";
    }

    void amountInWords()
    {
        QFETCH(QString, currency);
        QFETCH(double, total);
        QFETCH(QString, words);
        QCOMPARE(quotationAmountInWords(currency, total), words);
    }

    // ------------------------------------------------------------ printing

    void printType_data()
    {
        QTest::addColumn<QByteArray>("ini");  // empty: no file
        QTest::addColumn<QString>("printType");
        QTest::newRow("no file") << QByteArray() << "0";
        QTest::newRow("set") << QByteArray("[Orders]\nPrintType=1\n") << "1";
        QTest::newRow("any letter case") << QByteArray("[ORDERS]\nprinttype=1\n") << "1";
        QTest::newRow("another value") << QByteArray("[Orders]\nPrintType=2\n") << "2";
        QTest::newRow("no key") << QByteArray("[Orders]\nOther=1\n") << "0";
        QTest::newRow("another section") << QByteArray("[Sales]\nPrintType=1\n") << "0";
    }

    void printType()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, printType);
        QTemporaryDir d;
        const QString path = d.filePath(QStringLiteral("myconfig.ini"));
        // The row without content leaves the file missing altogether. In the others the file
        // object closes at the end of this block, which flushes the text before it is read.
        if (!ini.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini);
        }
        QCOMPARE(quotationPrintType(path), printType);
    }

    // "&Print" in each form, written to a PDF; the quotation stays as it was.
    void print_data()
    {
        QTest::addColumn<QString>("printType");
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("itemCode");
        QTest::addColumn<QString>("golden");  // empty: nothing printed
        QTest::addColumn<bool>("byLayout");
        QTest::newRow("0: quotation") << "0" << 0 << true << "quotation-letter.txt" << true;
        QTest::newRow("0 without item code") << "0" << 0 << false << "quotation-letter-no-code.txt" << true;
        QTest::newRow("1: letter head with picture") << "0" << 1 << true << "quotation-letterhead.txt" << true;
        QTest::newRow("2: letter head without picture") << "0" << 2 << true << "quotation-letterhead.txt" << true;
        QTest::newRow("4: dot matrix") << "0" << 4 << true << "quotation-dotmatrix.txt" << true;
        QTest::newRow("6: A5") << "0" << 6 << true << "quotation-a5.txt" << true;
        QTest::newRow("3: nothing") << "0" << 3 << true << "" << true;
        QTest::newRow("9: nothing") << "0" << 9 << true << "" << true;
        QTest::newRow("PrintType 1 over any layout") << "1" << 3 << true << "quotation-a4.txt" << false;
    }

    void print()
    {
        QFETCH(QString, printType);
        QFETCH(int, layout);
        QFETCH(bool, itemCode);
        QFETCH(QString, golden);
        QFETCH(bool, byLayout);
        QTemporaryDir d;
        const QString ini = d.filePath(QStringLiteral("myconfig.ini"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Orders]\nPrintType=" + printType.toLatin1() + "\n");
        // Closed here so that the setting is on disk before printQuotation reads it.
        file.close();
        setLayout(layout);
        const qint64 id = quotation();
        const QStringList before = quotationRows();
        const QString pdf = d.filePath(QStringLiteral("q.pdf"));

        const QuotationPrint printed = printQuotation(dm(), itemCode, InvoiceOutput::Pdf, pdf, nullptr, ini);

        QCOMPARE(printed.byWorkstationLayout, byLayout);
        QCOMPARE(printed.result, golden.isEmpty() ? InvoicePrintResult::Nothing : InvoicePrintResult::Saved);
        // A layout without a form must leave no file behind, not even an empty one.
        QCOMPARE(QFile::exists(pdf), !golden.isEmpty());
        if (!golden.isEmpty()) {
            const QString text = withoutTime(pdfText(pdf));
            compareGolden(::golden(), golden, text);
            QVERIFY(text.contains(QStringLiteral("AED ONE THOUSAND, TWO HUNDRED AND FIFTY ONLY")));
        }
        // Checked for the printed and the unprinted rows alike: the stored rows are unchanged, the
        // header still stands on the same quotation, and the user was shown no message.
        QCOMPARE(quotationRows(), before);
        QCOMPARE(dm().Orders_Main.field(QStringLiteral("Demand_id")).asInteger(), id);
        QVERIFY(prompter().messages().isEmpty());
    }

    // The currency name is the currency list's current row, not the first.
    void wordsTakeTheCurrentCurrency()
    {
        QTemporaryDir d;
        setLayout(0);
        quotation();
        dm().CurrencyList.open();
        QVERIFY(dm().CurrencyList.locate(QStringLiteral("CurrencyName"), QStringLiteral("EUR")));
        const QString pdf = d.filePath(QStringLiteral("q.pdf"));
        // none.ini does not exist, so the print type is "0" and the layout decides the form.
        printQuotation(dm(), true, InvoiceOutput::Pdf, pdf, nullptr, d.filePath(QStringLiteral("none.ini")));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("EUR ONE THOUSAND, TWO HUNDRED AND FIFTY ONLY")));
    }

    // The dot-matrix and A5 forms store a header edit still pending first;
    // the others print what is on the screen and leave the edit to it.
    void pendingHeaderEdit_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("stored");
        QTest::newRow("0 leaves it") << 0 << false;
        QTest::newRow("4 stores it") << 4 << true;
        QTest::newRow("6 stores it") << 6 << true;
    }

    // The address is changed without a post, so it exists only in the dataset's edit buffer. Each
    // form must print the new address; the difference lies in what the table holds afterwards and
    // in whether the dataset is back in browse state.
    void pendingHeaderEdit()
    {
        QFETCH(int, layout);
        QFETCH(bool, stored);
        QTemporaryDir d;
        setLayout(layout);
        const qint64 id = quotation();
        dm().Orders_Main.edit();
        dm().Orders_Main.field(QStringLiteral("Address")).setValue(QStringLiteral("New Road 1"));
        const QString pdf = d.filePath(QStringLiteral("q.pdf"));
        printQuotation(dm(), true, InvoiceOutput::Pdf, pdf, nullptr, d.filePath(QStringLiteral("none.ini")));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("New Road 1")));
        const QString address = f_->scalar(QStringLiteral("SELECT {Address} FROM {Demands_Main} WHERE {Demand_id} = ?"), {id}).toString();
        QCOMPARE(address, stored ? QStringLiteral("New Road 1") : QStringLiteral("4 Quay Street"));
        QCOMPARE(dm().Orders_Main.state() == DatasetState::Browse, stored);
    }

    // The first check relies on init() having set the station's option to true; the second proves
    // that the function follows the setting rather than a fixed value.
    void itemCodeDefault()
    {
        QVERIFY(quotationItemCodeDefault(dm()));
        setStation(*f_, {{QStringLiteral("itemcodeprintorders"), false}});
        QVERIFY(!quotationItemCodeDefault(dm()));
    }

    // The item's HS code and the line's weight (item weight x quantity).
    void deliveryNote()
    {
        QTemporaryDir d;
        quotation();
        const QString pdf = d.filePath(QStringLiteral("d.pdf"));
        printQuotationDeliveryNote(dm(), true, InvoiceOutput::Pdf, pdf);
        compareGolden(golden(), QStringLiteral("quotation-delivery.txt"), pdfText(pdf));
    }

    // ------------------------------------------------------------ sending

    // "PDF File": the notice only when a file was written; a form for the
    // workstation's layout or none.
    void pdfFile_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("golden");  // empty: no file
        QTest::newRow("0") << 0 << "quotation-letter.txt";
        QTest::newRow("1") << 1 << "quotation-letterhead.txt";
        QTest::newRow("2 in the quotation form") << 2 << "quotation-letter.txt";
        QTest::newRow("6") << 6 << "quotation-a5.txt";
        QTest::newRow("4: no PDF form") << 4 << "";
        QTest::newRow("3: no PDF form") << 3 << "";
    }

    void pdfFile()
    {
        QFETCH(int, layout);
        QFETCH(QString, golden);
        setLayout(layout);
        // The folder has to exist already, because the test puts a file into it before the PDF is
        // written.
        QDir().mkpath(documents());
        const qint64 id = quotation();
        const QString pdf = QuotationSend::pdfPath(id);
        QCOMPARE(pdf, documents() + QStringLiteral("/Quotation # %1.pdf").arg(id));
        {
            // A file of the same name from an earlier save must be replaced; if it were kept,
            // reading it back as a PDF could not give the golden text.
            QFile stale(pdf);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("stale");
        }
        // PrintType "1" plays no part in the PDF.
        QFile ini(QStringLiteral("myconfig.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Orders]\nPrintType=1\n");
        ini.close();
        QuotationSend send(dm(), prompter());
        const bool written = send.savePdf(true);
        // Removed before the checks that follow, because a failing check leaves the function at
        // once.
        ini.remove();
        QCOMPARE(written, !golden.isEmpty());
        const QStringList notices = prompter().texts(ScriptedPrompter::Kind::Info);
        if (written) {
            QCOMPARE(notices, QStringList{QStringLiteral("PDF File has been save to your Documents Folder")});
            compareGolden(::golden(), golden, withoutTime(pdfText(pdf)));
        } else {
            // Without a form the user gets exactly one notice, and it gives the reason instead of
            // reporting a saved file.
            QVERIFY(!notices.contains(QStringLiteral("PDF File has been save to your Documents Folder")));
            QCOMPARE(notices.size(), 1);
            QVERIFY(notices.first().contains(QStringLiteral("no PDF form")));
        }
    }

    // With no PDF form, "Email" and "Send" send and queue nothing.
    void nothingSentWithoutAForm()
    {
        setLayout(4);
        documents();
        quotation(true, QStringLiteral("971501234567"));
        QuotationSend send(dm(), prompter());
        EmailSender sender;
        sender.Emailto = QStringLiteral("earlier@customer.example");
        QVERIFY(!send.email(true, sender));
        QVERIFY(sender.Emailto.isEmpty() && sender.Attachment.isEmpty());
        prompter().queueAnswer(true);
        QVERIFY(!send.queueWhatsApp(true));
        QVERIFY(outbox().isEmpty());
    }

    // The e-mail goes to the quotation's own customer; a cash quotation has
    // none, so nothing goes to whoever was mailed before.
    void emailGoesToTheQuotationsCustomer()
    {
        setLayout(0);
        documents();
        setStation(*f_, {{QStringLiteral("EmailServerType"), 0}});
        // A stand-in mail program that writes down what it was given.
        QTemporaryDir bin;
        const QString log = bin.filePath(QStringLiteral("args"));
        QFile script(bin.filePath(QStringLiteral("xdg-email")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Writes each argument on a line of its own and appends, so a second call would show up as
        // extra lines in the same log.
        script.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + log + "'\n").toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // The folder goes in front of the existing PATH, so this script is found before an
        // installed xdg-email.
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
        // Returns an empty list while the log does not exist yet. Empty parts are skipped because
        // the last line ends in a newline.
        auto handedOver = [&] {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                               : QStringList();
        };

        const qint64 named = quotation();
        QuotationSend send(dm(), prompter());
        EmailSender sender;
        QVERIFY(send.email(true, sender));
        const QString title = QStringLiteral("Quotation # %1").arg(named);
        // The script runs as a separate process and may finish later than email() returns, so the
        // comparison is repeated until it matches or times out.
        QTRY_COMPARE(handedOver(), (QStringList{"--subject", title, "--body", title, "--attach",
                                                QuotationSend::pdfPath(named), "a@customer.example"}));
        QVERIFY(prompter().messages().isEmpty());

        // The sender kept the address of the last mail in the earlier
        // program; here it is set again as a caller would leave it.
        sender.Emailto = QStringLiteral("a@customer.example");
        // This quotation becomes the current one, so the same sender and the same send object now
        // work on a header without a customer.
        const qint64 cash = quotation(false);
        QVERIFY(!send.email(true, sender));
        // The original PATH is put back before the remaining checks, so that a failure among them
        // does not leave the script in place for later tests.
        qputenv("PATH", path);
        QVERIFY(sender.Emailto.isEmpty());
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{QStringLiteral("No e-mail address")});
        // The first mail logged seven arguments: two options each with the title, the attach
        // option with the path, and the address.
        QCOMPARE(handedOver().size(), 7);  // nothing more went out
        // The PDF is written even though there was no address to send it to.
        QVERIFY(QFileInfo(QuotationSend::pdfPath(cash)).isFile());
    }

    // The question comes first in every row, so it heads each list of expected messages. The %1 in
    // the last row stands for the PDF path, which is known only once the quotation has an id.
    void whatsApp_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("pdfFails");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("queued");
        QTest::newRow("queued") << true << "971501234567" << false << QStringList{"Send to Customer WhatsApp "} << true;
        QTest::newRow("cancelled") << false << "971501234567" << false << QStringList{"Send to Customer WhatsApp "} << false;
        QTest::newRow("no number") << true << "" << false
                                   << QStringList{"Send to Customer WhatsApp ", "WhtatApp Number not define then customer data"}
                                   << false;
        QTest::newRow("PDF not written: nothing queued")
            << true << "971501234567" << true
            << QStringList{"Send to Customer WhatsApp ",
                           "\"%1\" is open in another program or cannot be replaced, so the PDF was not written. "
                           "Close it and try again."}
            << false;
    }

    void whatsApp()
    {
        QFETCH(bool, answer);
        QFETCH(QString, number);
        QFETCH(bool, pdfFails);
        QFETCH(QStringList, shown);
        QFETCH(bool, queued);
        setLayout(0);
        documents();
        const qint64 id = quotation(true, number);
        const QString pdf = QuotationSend::pdfPath(id);
        if (pdfFails) {
            // A folder with something in it occupies the PDF's own path, so no file can be put
            // there.
            QVERIFY(QDir().mkpath(pdf + QStringLiteral("/in the way")));
            shown.last() = shown.last().arg(pdf);
        }
        prompter().queueAnswer(answer);
        QuotationSend send(dm(), prompter());
        QCOMPARE(send.queueWhatsApp(true), queued);
        QStringList texts;
        for (const auto& m : prompter().messages())
            texts << m.text;
        QCOMPARE(texts, shown);
        // The file and the queue entry go together: refusing, having no number or failing to write
        // leaves neither. In the failing row the path exists but is a folder, so isFile() is
        // false.
        QCOMPARE(QFileInfo(pdf).isFile(), queued);
        const QList<QStringList> expected =
            queued ? QList<QStringList>{{number + QStringLiteral("@c.us"), pdf}} : QList<QStringList>{};
        QCOMPARE(outbox(), expected);
    }

    void excel()
    {
        documents();
        const qint64 id = quotation();
        QuotationSend send(dm(), prompter());
        const QString path = send.workbook();
        QCOMPARE(path, QuotationSend::workbookPath(id));
        const QList<QStringList> cells = workbookCells(path);
        // Also guards the access to the first row below.
        QVERIFY(cells.size() >= 10);
        QCOMPARE(cells.at(0).first(), QStringLiteral("Corner Shop"));
        // After line number, barcode and name come quantity 2, price 50, amount 100, VAT rate 5,
        // VAT 5 and total 105. Barcode and name are expected in capitals although they were
        // entered as "a1" and "Widget".
        QVERIFY(cells.contains(QStringList{"1", "A1", "WIDGET", "2", "50", "100", "5", "5", "105"}));
        QVERIFY(cells.contains(QStringList{"2", "B2", "CABLE", "5", "229", "1145", "0", "0", "1145"}));
        // The total is the sum of the two line totals, 105 + 1145, and sits in the same column as
        // they do.
        QVERIFY(cells.contains(QStringList{"", "", "", "", "", "", "", "Total Bill", "1250"}));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the code moc generates for it has to be included
// here, after the class definition.
STORVANE_TEST_MAIN_BACKENDS(TestQuotationPrint)
#include "tst_quotationprint.moc"
