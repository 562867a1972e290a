/*
 * Enters sales invoices into a fresh test database, posts them, and checks what comes out as PDF
 * pages, workbooks, e-mail and WhatsApp queue rows. Before each case init builds the fixture with
 * company, stock and currencies; enter stores an invoice, posted carries it through posting, and
 * printPdf or SalesInvoiceSend turns it into a file that is read back as text. The helpers share
 * f_ and store_, so they work only between init and cleanup. The print calls get no invoice
 * number: they rely on the header dataset standing on the right record. As the database is new in
 * each case, the first invoice is number 1, which the golden texts and expected file names depend
 * on.
 */
#include "datamodule.h"
#include "emailsender.h"
#include "invoiceprint.h"
#include "invoicesend.h"
#include "readback.h"
#include "salesfixture.h"
#include "salesposting.h"
#include "testdb.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

QString goldenDir()
{
    // The macro has to expand to a string literal, because QStringLiteral builds its data at
    // compile time.
    return QStringLiteral(STORVANE_SALES_GOLDEN_DIR);
}

// STORVANE_SHOTS names a folder that receives the rendered pages as PNG.
void keepShot(const QString& pdf, const QString& name)
{
    // Unset or empty means no pictures, so an ordinary run never starts pdftoppm here. The name
    // passed on has no extension: pdftoppm takes it as a prefix and adds the page number and
    // ".png" itself.
    const QString dir = qEnvironmentVariable("STORVANE_SHOTS");
    if (!dir.isEmpty())
        runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf,
                                                QDir(dir).filePath(name)});
}

// Draws a rounded box with white text and returns it as PNG bytes, ready for a picture column. It
// stands in for the logo, the wide title picture and the users' signatures. The text is part of
// the picture, so it does not turn up as text when a PDF is read back.
QByteArray png(const QColor& colour, const QString& letter, QSize size = {120, 120})
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    // The box keeps 4 pixels free on each side: at the default 120 x 120 it runs from 4 to 116
    // both ways, and the corners outside it stay transparent.
    p.drawRoundedRect(QRectF(4, 4, size.width() - 8, size.height() - 8), 16, 16);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    // Sized in pixels and from the height, so the letters do not depend on the image's resolution:
    // 60 for the default square, 55 for the 900 x 110 title, 40 for the 240 x 80 signature.
    f.setPixelSize(size.height() / 2);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, letter);
    // Painting has to be finished before the image is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// One invoice line as a test writes it down. It stays an aggregate so that lists of lines can be
// given in plain braces.
struct Line {
    QString barcode;
    double qty;
    double price;
    // The default lets a line be written with three values; enter then stores the empty remark
    // like any other.
    QString remark = {};
};

// init writes this as the company name and layoutRendersPostedInvoice looks for it on the page.
// The expected workbook texts spell the name out, so they have to change with it.
const QString shop = QStringLiteral("STORVANE TRADING LLC");

} // namespace

class TestInvoiceLayouts : public QObject {
    Q_OBJECT
public:
    // The backend name is handed to each CoreFixture that init makes, so one object runs its cases
    // on one kind of database.
    explicit TestInvoiceLayouts(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Made anew by init and destroyed by cleanup. References got through dm() or datasetsOf die
    // with it and must not be kept from one case to the next.
    std::unique_ptr<CoreFixture> f_;
    // Lives as long as the test object, unlike the fixture, so a file written by one case is still
    // there in the next. A test that checks for a missing file therefore uses a name that no
    // successful print writes.
    QTemporaryDir dir_;
    // Key of the branch that init inserts. addItem and enter write it into their rows, so it has
    // to be set before either of them runs.
    qint64 store_ = 0;

    DataModule& dm() { return f_->dm(); }

    // Stores an article together with its stock at the branch in store_, with the same quantity in
    // both tables and in both quantity columns of each. The name goes into both name columns too,
    // so a page shows the same text whichever of the two it reads.
    void addItem(const QString& barcode, const QString& name, int code, double qty)
    {
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), barcode},
                                                {QStringLiteral("Arabic_Name"), name},
                                                {QStringLiteral("Sub_Catagory_Name"), name},
                                                {QStringLiteral("Sub_Catagory_id"), code},
                                                {QStringLiteral("Unit_Prince"), 2.0},
                                                {QStringLiteral("VAT"), 5.0},
                                                {QStringLiteral("Sales_Price"), 5.0},
                                                {QStringLiteral("Unit_Id"), 1},
                                                {QStringLiteral("Qty"), qty},
                                                {QStringLiteral("Qty2"), qty}});
        f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), store_}, {QStringLiteral("Barcode"), barcode},
                                                       {QStringLiteral("Qty"), qty}, {QStringLiteral("Qty2"), qty},
                                                       {QStringLiteral("location"), QStringLiteral("SHELF 3")}});
    }

    // An invoice entered through the data module as the screen does, its
    // date fixed so that the pages do not change from day to day.
    qint64 enter(const QList<Line>& lines, SalesBook book = SalesBook::Taxed)
    {
        // The book is reached in two ways: b holds the table names for the SQL further down, while
        // datasetsOf gives the live datasets that the data is entered through.
        const SalesBooks::Book b = SalesBooks::bookOf(book);
        Dataset& h = SalesBooks::datasetsOf(dm(), book).header;
        h.open();
        SalesBooks::datasetsOf(dm(), book).lines.open();
        h.insert();
        h.field(QStringLiteral("Cash")).setValue(0);
        h.field(QStringLiteral("Costumer_Name")).setValue(QStringLiteral("Cash Customer"));
        h.field(QStringLiteral("Phone")).setValue(QStringLiteral("+971 50 123 4567"));
        h.field(QStringLiteral("Address")).setValue(QStringLiteral("Al Quoz 3, Dubai"));
        h.field(QStringLiteral("Descripton")).setValue(QStringLiteral("Deliver after 5 pm"));
        h.field(QStringLiteral("TrnNumber")).setValue(QStringLiteral("100200300400003"));
        h.field(QStringLiteral("salesmanname")).setValue(QStringLiteral("Omar"));
        h.field(QStringLiteral("ShipmentAdddress")).setValue(QStringLiteral("Warehouse 12, Jebel Ali"));
        h.field(QStringLiteral("Demand_Id")).setValue(0);
        h.field(QStringLiteral("NonTaxInv")).setValue(0);
        h.field(QStringLiteral("username")).setValue(QStringLiteral("Admin 1"));
        // qFatal ends the whole run. QVERIFY cannot be used here, since it returns without a value
        // and this method has to return the id.
        if (!h.post())
            qFatal("header not stored");
        // Read after the post, since nothing above sets this key: it comes into being while the
        // header is stored.
        const qint64 id = h.field(QStringLiteral("Sales_Main_Id")).asInteger();
        Dataset& d = SalesBooks::datasetsOf(dm(), book).lines;
        // No line is given a Sales_Main_Id here, though the UPDATE below finds the lines by it.
        // The link comes from the datasets, so the header has to stay on its new record while the
        // lines are entered.
        for (const Line& l : lines) {
            d.insert();
            d.field(QStringLiteral("barcode")).setValue(l.barcode);
            d.field(QStringLiteral("Qty")).setValue(l.qty);
            d.field(QStringLiteral("Unit_Prince")).setValue(l.price);
            d.field(QStringLiteral("sotreid")).setValue(store_);
            d.field(QStringLiteral("storename")).setValue(QStringLiteral("Main Store"));
            d.field(QStringLiteral("Remarks")).setValue(l.remark);
            d.field(QStringLiteral("hscode")).setValue(QStringLiteral("0401.20"));
            // A weight for one piece: the packing list multiplies it by the quantity, so 2 pieces
            // show as 2.5.
            d.field(QStringLiteral("weight")).setValue(1.25);
            d.field(QStringLiteral("BoxNo")).setValue(QStringLiteral("B-1"));
            d.field(QStringLiteral("location")).setValue(QStringLiteral("SHELF 3"));
            if (!d.post())
                qFatal("line not stored");
        }
        // Written by SQL, past the datasets, in header and lines alike. The workbook tests expect
        // this day as 05/03/2024, and the golden texts would differ from day to day without it.
        f_->exec(QStringLiteral("UPDATE {%1} SET {Date} = ? WHERE {Sales_Main_Id} = ?").arg(b.header),
                 {QDateTime(QDate(2024, 3, 5), QTime(16, 45)), id});
        f_->exec(QStringLiteral("UPDATE {%1} SET {date} = ? WHERE {Sales_Main_Id} = ?").arg(b.lines),
                 {QDateTime(QDate(2024, 3, 5), QTime(16, 45)), id});
        // The dataset does not know of the UPDATE, so it is read again, and locate puts it back on
        // this invoice for whatever prints or posts next.
        h.refresh();
        h.locate(QStringLiteral("Sales_Main_Id"), id);
        return id;
    }

    // Enters an invoice and posts it, leaving the header dataset on it and the prompter empty. If
    // posting does not succeed, the run ends with the information messages shown so far, joined by
    // "|", as the reason.
    qint64 posted(const QList<Line>& lines, SalesBook book = SalesBook::Taxed)
    {
        const qint64 id = enter(lines, book);
        const SalesSaveOutcome out = saveSalesInvoice(dm(), book, id, f_->prompter());
        if (out.result != SalesPostResult::Posted)
            qFatal("invoice not posted: %s", qPrintable(f_->prompter().texts(ScriptedPrompter::Kind::Info).join(u'|')));
        Dataset& h = SalesBooks::datasetsOf(dm(), book).header;
        // Read again after posting and set on the invoice once more, because the print functions
        // work on the current record.
        h.refresh();
        h.locate(QStringLiteral("Sales_Main_Id"), id);
        // Drops what entry and posting had to say, so that tests which count messages or compare
        // their texts see just those of the step under test. Answers and checks that concern later
        // steps therefore come after this call.
        f_->prompter().clear();
        return id;
    }

    // The standard invoice behind most expected figures in these tests. It mixes whole and broken
    // quantities, has an Arabic item name on the second line and a remark on that line alone, and
    // its barcodes already stand in ascending order.
    static QList<Line> shopping()
    {
        return {{QStringLiteral("6281000010011"), 2, 6.5},
                {QStringLiteral("6281000010028"), 1.5, 12.25, QStringLiteral("Cut in halves")},
                {QStringLiteral("6281000010035"), 3, 4.75}};
    }

    // Prints the current taxed invoice to a file and returns its path, or an empty string for any
    // result but Saved, so callers test the path for emptiness. The file name depends on the
    // layout alone: a second print of the same layout replaces the first, which has to be read
    // before that.
    QString printPdf(int layout, InvoicePrintOptions options = {})
    {
        const QString pdf = dir_.filePath(QStringLiteral("invoice-%1.pdf").arg(layout));
        const InvoicePrintResult r = printSalesInvoice(dm(), layout, options, f_->prompter(), InvoiceOutput::Pdf, pdf);
        if (r != InvoicePrintResult::Saved)
            return {};
        return pdf;
    }

    // Gives the serials to the first article of shopping, whichever invoice number is passed. The
    // number need not belong to a stored invoice; layoutRendersPostedInvoice makes use of that
    // with id + 1000.
    void addSerials(qint64 invoice, const QStringList& serials)
    {
        for (const QString& s : serials)
            f_->insertRow(QStringLiteral("StockSubSales"), {{QStringLiteral("barcode"), QStringLiteral("6281000010011")},
                                                           {QStringLiteral("productid"), s},
                                                           {QStringLiteral("SalesMainId"), invoice}});
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // Runs before every test function and before each of its data rows. The branch has to come
    // before setCompany and addItem, which both need its key.
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        addPostingAccounts(*f_, {"Counter", "Sales", "Advance", "Cost", "Inventory", "Vat"});
        // The first currency names the amount in words, whatever the second is.
        f_->insertRow(QStringLiteral("CurrencyList"), {{QStringLiteral("CurrencyName"), QStringLiteral("AED")},
                                                       {QStringLiteral("CurrencyRate"), 1.0}});
        f_->insertRow(QStringLiteral("CurrencyList"), {{QStringLiteral("CurrencyName"), QStringLiteral("USD")},
                                                       {QStringLiteral("CurrencyRate"), 3.6725}});
        // The currencies were inserted past the dataset, hence the refresh. last() then leaves it
        // standing on USD while the first row is AED, so a page that takes its currency from the
        // wrong place is noticed: taxed layouts must print AED, the tax-free one USD.
        dm().CurrencyList.refresh();
        dm().CurrencyList.last();
        // Uni_Id 1 is the unit that addItem writes into each article's Unit_Id.
        f_->insertRow(QStringLiteral("Units"), {{QStringLiteral("Name_Eng"), QStringLiteral("PCS")}, {QStringLiteral("Uni_Id"), 1}});
        store_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Main Store")}});
        // The base settings, some of which single tests replace later. Several values come back in
        // the expectations: the footer text in serialBox, the 5 percent VAT in the totals, and
        // sort type 0, which keeps lines as entered. The company's TRN differs from the customer's
        // one in enter, so the two can be told apart on a page.
        f_->setCompany({{QStringLiteral("Compnayname"), shop},
                        {QStringLiteral("address1"), QStringLiteral("Shop 4, Al Karama Street, Dubai")},
                        {QStringLiteral("address2"), QStringLiteral("P.O. Box 11223")},
                        {QStringLiteral("phone"), QStringLiteral("04 334 5566")},
                        {QStringLiteral("email"), QStringLiteral("sales@storvane.example")},
                        {QStringLiteral("TrnNumber"), QStringLiteral("100987654300003")},
                        {QStringLiteral("invoicefooter"), QStringLiteral("Goods once sold are exchanged within 7 days with the receipt.")},
                        {QStringLiteral("logo"), png(QColor(0x1f, 0x4e, 0x79), QStringLiteral("S"))},
                        {QStringLiteral("SalesInvoiceTitle"), png(QColor(0x1f, 0x4e, 0x79), QStringLiteral("STORVANE"), {900, 110})},
                        {QStringLiteral("SalesTaxt"), 5.0},
                        {QStringLiteral("roundofftype"), 0},
                        {QStringLiteral("stores"), true},
                        {QStringLiteral("defualtsotre"), store_},
                        {QStringLiteral("salesmanmsg"), false},
                        {QStringLiteral("Nontax"), 0},
                        {QStringLiteral("SalesInvoiceSortType"), 0}});
        f_->setRight(QStringLiteral("Salesnostock"), true);
        // 50 pieces of each article, well above the quantities that the tests sell.
        addItem(QStringLiteral("6281000010011"), QStringLiteral("FRESH MILK 2L"), 11, 50);
        addItem(QStringLiteral("6281000010028"), QStringLiteral("حليب طازج كامل الدسم"), 12, 50);
        addItem(QStringLiteral("6281000010035"), QStringLiteral("BASMATI RICE 5KG"), 13, 50);
    }

    // Destroys the fixture after each case, so neither posted invoices nor changed settings reach
    // the next one.
    void cleanup() { f_.reset(); }

    // ------------------------------------------------------------ layouts

    void layoutRendersPostedInvoice_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("nontax");
        QTest::addColumn<bool>("companyName");  // the letter head and the dot-matrix form carry it themselves
        QTest::addColumn<QString>("invoiceNo");  // as printed, "%1" the number
        QTest::addColumn<QString>("golden");
        QTest::addColumn<QString>("shot");
        QTest::addColumn<QSizeF>("paper");  // millimetres
        // 215.9 x 279.4 mm is 8.5 x 11 inches. Layouts 8 and 9 are expected on the shorter and
        // narrower sheet below, and the A5 layout gives its own size in its row.
        const QSizeF letter(215.9, 279.4);
        const QSizeF sheet(210, 270);
        // There is no row for layout 3, which prints nothing and has its own test below. An empty
        // shot name means that no picture is kept for that row.
        QTest::newRow("0 blank paper") << 0 << 0 << true << "%1" << "layout0.txt" << "invoice-letter" << letter;
        // Same layout number as the row above; the company's non-tax setting alone leads to
        // another report and so to another golden file.
        QTest::newRow("0 non-tax company") << 0 << 1 << true << "%1" << "layout0-medical.txt" << "" << letter;
        QTest::newRow("1 title picture") << 1 << 0 << false << "%1" << "layout1.txt" << "invoice-letter-picture" << letter;
        QTest::newRow("2 letter head") << 2 << 0 << false << "%1" << "layout2.txt" << "" << letter;
        QTest::newRow("4 dot matrix") << 4 << 0 << false << "%1" << "layout4.txt" << "invoice-dotmatrix" << letter;
        QTest::newRow("5 dot matrix 2") << 5 << 0 << false << "%1" << "layout5.txt" << "" << letter;
        QTest::newRow("6 A5") << 6 << 0 << true << "%1" << "layout6.txt" << "invoice-a5" << QSizeF(148, 210);
        QTest::newRow("7 non tax") << 7 << 0 << true << "%1" << "layout7.txt" << "" << letter;
        QTest::newRow("8 PDF invoice") << 8 << 0 << true << "SI-%1" << "layout8.txt" << "invoice-pdf" << sheet;
        QTest::newRow("9 letter head 2") << 9 << 0 << true << "SI-%1" << "layout9.txt" << "invoice-letterhead2" << sheet;
    }

    void layoutRendersPostedInvoice()
    {
        QFETCH(int, layout);
        QFETCH(int, nontax);
        QFETCH(bool, companyName);
        QFETCH(QString, invoiceNo);
        QFETCH(QString, golden);
        QFETCH(QString, shot);
        QFETCH(QSizeF, paper);
        // Set before the invoice is entered, so that posting and printing both run under the same
        // setting. The other company values from init remain.
        f_->setCompany({{QStringLiteral("Nontax"), nontax}});
        // Without a WHERE clause, so each user has a signature picture, whichever of them a layout
        // looks up.
        f_->exec(QStringLiteral("UPDATE {Users} SET {SignatureFile} = ?"), {png(QColor(0x55, 0x55, 0x55), QStringLiteral("A"), {240, 80})});
        const qint64 id = posted(shopping());
        // An earlier invoice's serials do not show on this one.
        addSerials(id + 1000, {QStringLiteral("NOT-THIS-ONE")});

        const QString pdf = printPdf(layout);
        QVERIFY(!pdf.isEmpty());
        // Printing must leave the screen's dataset on the invoice it printed.
        QCOMPARE(dm().Sales_Main.field(QStringLiteral("Sales_Main_Id")).asInteger(), id);
        QCOMPARE(f_->prompter().messages().size(), 0);
        QString text = pdfText(pdf);
        if (!shot.isEmpty())
            keepShot(pdf, shot);
        // Each page is measured, not just the first, since a continuation page could come out on
        // other paper.
        const QList<QSizeF> pages = pdfPageSizesMm(pdf);
        QVERIFY(!pages.isEmpty());
        for (const QSizeF& page : pages)
            QVERIFY2(samePaper(page, paper), qPrintable(QStringLiteral("%1 x %2 mm").arg(page.width()).arg(page.height())));

        if (companyName)
            QVERIFY2(text.contains(shop), qPrintable(text));
        // With id 1 the pattern "SI-%1" becomes "SI-1", while the plain "%1" becomes "1".
        QVERIFY2(text.contains(invoiceNo.arg(id)), qPrintable(text));
        // Each line's name, and its quantity on the row of its item code.
        const QStringList names{QStringLiteral("FRESH MILK 2L"), QStringLiteral("حليب طازج كامل الدسم"), QStringLiteral("BASMATI RICE 5KG")};
        const QStringList qtys{QStringLiteral("2"), QStringLiteral("1.5"), QStringLiteral("3")};
        // names, qtys and these lines are read by the same index, so their order has to match that
        // of shopping.
        const QList<Line> lines = shopping();
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY2(text.contains(names[i]), qPrintable(names[i]));
            // The barcode, then anything but a line break, then the quantity between white space.
            // This keeps the match on one row of the page and takes the quantity as a whole: for
            // 3, neither "13" nor "3.5" would do. The dot in 1.5 is escaped, as it would otherwise
            // match any character.
            const QRegularExpression row(QRegularExpression::escape(lines[i].barcode) + QStringLiteral("[^\\n]*\\s")
                                         + QRegularExpression::escape(qtys[i]) + QStringLiteral("\\s"));
            QVERIFY2(text.contains(row), qPrintable(lines[i].barcode));
        }
        // 13 + 18.375 + 14.25 = 45.625, VAT 2.28125: 47.90625 billed.
        const double net = f_->scalar(QStringLiteral("SELECT {Net_Amount} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {id}).toDouble();
        // The margin accepts the stored amount rounded or not: 47.90625 is 0.00375 away from
        // 47.91. An amount of 47.90 is 0.01 away and fails.
        QVERIFY2(qAbs(net - 47.91) < 0.006, qPrintable(QString::number(net)));
        // Layouts may show two decimals or three, so 45.625 may also stand as 45.63, and 47.90625
        // below as 47.91 or 47.906.
        QVERIFY2(text.contains(QStringLiteral("45.63")) || text.contains(QStringLiteral("45.625")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("47.91")) || text.contains(QStringLiteral("47.906")), qPrintable(text));
        // The words are matched exactly as the program prints them, with the fraction in digits.
        // The white space patterns let the text wrap between words in a narrow box.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("AED\\s+FOURTY\\s+SEVEN\\s+\\.91"))), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("NOT-THIS-ONE")));
        compareGolden(goldenDir(), golden, text);  // a fresh database: invoice 1
    }

    // ------------------------------------------------------------ choice

    void layoutChosenBySalesInvoiceType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("nontax");
        QTest::addColumn<bool>("previewBox");
        QTest::addColumn<QString>("report");
        QTest::addColumn<InvoicePrintAction>("action");
        using A = InvoicePrintAction;
        // The box decides for types 0, 6 and 7, except that type 0 previews for a non-tax company
        // even with the box off. For the types that ignore it, the rows set the box against the
        // expected action: off for 1, 2, 8 and 9, which preview, and on for 4 and 5, which print.
        QTest::newRow("0 preview box ticked") << 0 << false << true << "TSales_Invoice_man" << A::Preview;
        QTest::newRow("0 preview box off: straight to the printer") << 0 << false << false << "TSales_Invoice_man" << A::Print;
        QTest::newRow("0 non-tax company always previews") << 0 << true << false << "TSales_Invoice_Medical" << A::Preview;
        QTest::newRow("1 always previews") << 1 << false << false << "TSales_Invoice_man" << A::Preview;
        QTest::newRow("2 always previews") << 2 << false << false << "TSalesInvoiceLetterHead" << A::Preview;
        QTest::newRow("3 prints nothing") << 3 << false << true << "" << A::Nothing;
        QTest::newRow("4 printed at once") << 4 << false << true << "TSalesInvoiceDotMat" << A::Print;
        QTest::newRow("5 printed at once") << 5 << false << true << "TSalesInvoiceDotMat2" << A::Print;
        QTest::newRow("6 by the box") << 6 << false << false << "TPos_recipt2" << A::Print;
        QTest::newRow("7 by the box") << 7 << true << true << "TSalesInvoiceA5NT" << A::Preview;
        QTest::newRow("8 previews") << 8 << false << false << "TSales_Invoice_man" << A::Preview;
        QTest::newRow("9 previews") << 9 << false << false << "TSalesInvoicesPrint" << A::Preview;
        // Numbers on either side of the known range give an empty report name and no action, just
        // as type 3 does.
        QTest::newRow("10 prints nothing") << 10 << false << true << "" << A::Nothing;
        QTest::newRow("-1 prints nothing") << -1 << false << true << "" << A::Nothing;
    }

    void layoutChosenBySalesInvoiceType()
    {
        QFETCH(int, type);
        QFETCH(bool, nontax);
        QFETCH(bool, previewBox);
        QFETCH(QString, report);
        QFETCH(InvoicePrintAction, action);
        // The choice depends on these three arguments, so no invoice is entered and nothing is
        // printed.
        const SalesInvoiceLayout chosen = salesInvoiceLayout(type, nontax, previewBox);
        QCOMPARE(chosen.report, report);
        QCOMPARE(chosen.action, action);
    }

    // F10 with layout 3 prints nothing and says nothing, even to a file.
    void thermalPrinterLayoutPrintsNothing()
    {
        // The invoice has to be posted: an unposted one is refused with a message, and the silence
        // checked below would then prove nothing about the layout.
        posted(shopping());
        const QString pdf = dir_.filePath(QStringLiteral("nothing.pdf"));
        QCOMPARE(printSalesInvoice(dm(), 3, {}, f_->prompter()), InvoicePrintResult::Nothing);
        QCOMPARE(printSalesInvoice(dm(), 3, {}, f_->prompter(), InvoiceOutput::Pdf, pdf), InvoicePrintResult::Nothing);
        QCOMPARE(f_->prompter().messages().size(), 0);
        QVERIFY(!QFile::exists(pdf));
    }

    void unpostedInvoiceIsNotPrinted_data()
    {
        QTest::addColumn<bool>("taxFree");
        QTest::newRow("taxed") << false;
        QTest::newRow("tax-free") << true;
    }
    void unpostedInvoiceIsNotPrinted()
    {
        QFETCH(bool, taxFree);
        // Entered but not posted, which is the state under test. Both books must refuse it in the
        // same way.
        enter(shopping(), taxFree ? SalesBook::TaxFree : SalesBook::Taxed);
        const QString pdf = dir_.filePath(QStringLiteral("unposted.pdf"));
        QCOMPARE(taxFree ? printTaxFreeSalesInvoice(dm(), {}, f_->prompter(), InvoiceOutput::Pdf, pdf)
                         : printSalesInvoice(dm(), 0, {}, f_->prompter(), InvoiceOutput::Pdf, pdf),
                 InvoicePrintResult::NotSaved);
        // Exactly one message, in the wording of the print functions; the send panel words its
        // refusals differently.
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Info), QStringList{QStringLiteral("Invoice not save")});
        QVERIFY(!QFile::exists(pdf));
    }

    // The tax-free book's one layout: no VAT anywhere, the amount in words
    // in the currency the currency list stands on.
    void taxFreeLayout()
    {
        const qint64 id = posted(shopping(), SalesBook::TaxFree);
        const QString pdf = dir_.filePath(QStringLiteral("invoice-nt.pdf"));
        QCOMPARE(printTaxFreeSalesInvoice(dm(), {}, f_->prompter(), InvoiceOutput::Pdf, pdf), InvoicePrintResult::Saved);
        // The tax-free book has a header dataset of its own, and printing has to leave that one on
        // the invoice.
        QCOMPARE(dm().Sales_MainNT.field(QStringLiteral("Sales_Main_Id")).asInteger(), id);
        const QString text = pdfText(pdf);
        keepShot(pdf, QStringLiteral("invoice-nt"));
        QVERIFY2(!text.contains(QStringLiteral("VAT")), qPrintable(text));
        // No VAT is added here, so the words give the bare total of the lines, 45.625 rounded to
        // 45.63. USD is where init left the currency list.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("USD\\s+FOURTY\\s+FIVE\\s+\\.63"))), qPrintable(text));
        compareGolden(goldenDir(), QStringLiteral("layout-nt.txt"), text);
    }

    void printBoxesDefaultFromWorkstation()
    {
        // The two settings get opposite values in both rounds, so options that were swapped or
        // fixed would fail: first item code on and preview off, then the reverse.
        for (bool on : {true, false}) {
            dm().CompanyLoc.edit();
            dm().CompanyLoc.field(QStringLiteral("itemcodeprintsales")).setValue(on);
            dm().CompanyLoc.field(QStringLiteral("printpreviewsales")).setValue(!on);
            QVERIFY(dm().CompanyLoc.post());
            const InvoicePrintOptions o = salesInvoicePrintDefaults(dm());
            QCOMPARE(o.printItemCode, on);
            QCOMPARE(o.preview, !on);
        }
    }

    // ------------------------------------------------------------ serials and order

    void serialBox_data()
    {
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("summary");   // expected in the summary, on the last invoice page
        QTest::addColumn<bool>("nextPage");     // the list on a page of its own

        QTest::newRow("three in one line, each with a comma") << QStringList{"IMEI111", "IMEI222", "IMEI333"} << 0
                                                             << "IMEI111,IMEI222,IMEI333," << false;
        // 17 numbers of 10 characters and one of 11 make 199 characters with their commas.
        QStringList n199;
        // Padded to 8 digits, so these run from SN00000000 to SN00000016, each 10 characters long.
        // With a comma each they take 17 x 11 = 187 characters.
        for (int i = 0; i < 17; ++i)
            n199 << QStringLiteral("SN%1").arg(i, 8, 10, QLatin1Char('0'));
        QTest::newRow("199 characters stay in the summary") << (QStringList(n199) << QStringLiteral("SN123456789")) << 0
                                                             << "SN00000000," << false;
        // One digit more than the row before: 187 + 12 + 1 = 200 characters, the first length that
        // no longer stays in the summary.
        QTest::newRow("200 characters go to the next page") << (QStringList(n199) << QStringLiteral("SN1234567890")) << 0
                                                             << "Serials/IMEI on Next Page" << true;
        QStringList imeis;
        // 600 different numbers of 15 digits, 9600 characters with their commas, so the list
        // itself is put to the test and not just the switch to another page.
        for (int i = 0; i < 600; ++i)
            imeis << QStringLiteral("35%1").arg(i, 13, 10, QLatin1Char('0'));
        QTest::newRow("600 numbers, every one printed") << imeis << 0 << "Serials/IMEI on Next Page" << true;
        // Without serials the box holds the company's footer text from init. Layout 2 two rows
        // below shows that text even when there are serials.
        QTest::newRow("none: the footer text") << QStringList{} << 0 << "Goods once sold are exchanged" << false;
        QTest::newRow("title picture layout lists them too") << QStringList{"IMEI111"} << 1 << "IMEI111," << false;
        QTest::newRow("the letter head shows the footer only") << QStringList{"IMEI111"} << 2 << "Goods once sold are exchanged" << false;
    }

    void serialBox()
    {
        QFETCH(QStringList, serials);
        QFETCH(int, layout);
        QFETCH(QString, summary);
        QFETCH(bool, nextPage);
        // The serials are added after posting, as they need the invoice's id, and before printing,
        // which reads them.
        const qint64 id = posted(shopping());
        addSerials(id, serials);
        const QString pdf = printPdf(layout);
        QVERIFY(!pdf.isEmpty());
        // Pages are separated by form feeds in the extracted text. Empty parts are dropped, so a
        // form feed after the last page does not count as another page.
        QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size() > 1, nextPage);
        QVERIFY2(pages[0].contains(summary), qPrintable(pages[0]));
        // Each number followed by its comma, wherever the box broke the lines.
        const QString all = pages.join(QString());
        // The right-hand side turns the check round for layout 2: there each serial has to be
        // absent, in the other layouts it has to be present. The comma also makes sure that the
        // number was printed to its end.
        for (const QString& serial : serials)
            QVERIFY2(all.contains(serial + u',') == (layout != 2), qPrintable(serial));
        if (nextPage) {
            // When the list moves, it moves as a whole: each number has to appear after the first
            // page and none of them on it.
            const QString after = pages.mid(1).join(QString());
            for (const QString& serial : serials) {
                QVERIFY2(after.contains(serial + u','), qPrintable(serial));
                QVERIFY(!pages[0].contains(serial));
            }
        }
        // Where the footer is expected, it must take the place of the serials and not stand beside
        // them.
        if (summary.startsWith(u"Goods"))
            QVERIFY(!pages[0].contains(QStringLiteral("IMEI")));
    }

    void longNamesPrintWhole_data()
    {
        QTest::addColumn<int>("layout");
        // Layout 3 is left out because it produces no page that could be read.
        for (int layout : {0, 1, 2, 4, 5, 6, 7, 8, 9})
            QTest::newRow(qPrintable(QStringLiteral("layout %1").arg(layout))) << layout;
    }

    // A name longer than its column wraps within it; no part of it is lost.
    void longNamesPrintWhole()
    {
        QFETCH(int, layout);
        QStringList words;
        // Two digits each, PART01 to PART14, so that no word is contained in another. With single
        // digits, PART1 would also be found inside PART10, and a lost word could go unnoticed.
        for (int i = 1; i <= 14; ++i)
            words << QStringLiteral("PART%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("CORDLESS DRILL ") + words.join(u' ');
        // Both name columns are changed, and before the invoice is entered, so the long name is
        // used whether a page takes it from the article or from the stored line.
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Arabic_Name} = ?, {Sub_Catagory_Name} = ? WHERE {Barcode} = ?"),
                 {name, name, QStringLiteral("6281000010035")});
        posted(shopping());
        const QString pdf = printPdf(layout);
        QVERIFY(!pdf.isEmpty());
        keepShot(pdf, QStringLiteral("invoice-long-name-%1").arg(layout));
        const QString text = pdfText(pdf);
        // Searched word by word, since wrapping puts line breaks at places that differ between
        // layouts.
        for (const QString& word : std::as_const(words))
            QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral(" missing:\n") + text));
    }

    void lineOrder_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("sortType");
        QTest::addColumn<QStringList>("order");
        // Must repeat the order in which lineOrder enters its lines. It differs from the barcode
        // order below, so the two outcomes cannot be confused.
        const QStringList entered{"6281000010035", "6281000010011", "6281000010028"};
        const QStringList byBarcode{"6281000010011", "6281000010028", "6281000010035"};
        QTest::newRow("0 as entered") << 0 << 0 << entered;
        QTest::newRow("0 sorted by the company setting") << 0 << 1 << byBarcode;
        QTest::newRow("6 keeps its order whatever the setting") << 6 << 1 << entered;
        QTest::newRow("4 always by barcode") << 4 << 0 << byBarcode;
    }

    void lineOrder()
    {
        QFETCH(int, layout);
        QFETCH(int, sortType);
        QFETCH(QStringList, order);
        f_->setCompany({{QStringLiteral("SalesInvoiceSortType"), sortType}});
        // Quantity and price are the same on each line, which leaves the item as the one thing
        // that tells them apart.
        posted({{QStringLiteral("6281000010035"), 1, 5}, {QStringLiteral("6281000010011"), 1, 5}, {QStringLiteral("6281000010028"), 1, 5}});
        const QString text = pdfText(printPdf(layout));
        QList<qsizetype> at;
        // Collects where each code first appears on the page, in the expected order; a missing
        // code gives -1.
        for (const QString& code : order)
            at << text.indexOf(code);
        // The positions have to rise. As the first must be at least 0, a -1 in second or third
        // place fails as well.
        QVERIFY2(at[0] >= 0 && at[0] < at[1] && at[1] < at[2], qPrintable(text));
    }

    void itemCodeColumnFollowsTheBox_data()
    {
        QTest::addColumn<int>("layout");
        for (int layout : {0, 6, 9})
            QTest::addRow("layout %d", layout) << layout;
    }

    void itemCodeColumnFollowsTheBox()
    {
        QFETCH(int, layout);
        posted(shopping());
        // Printed with the box ticked first, to show that the code does appear in this layout;
        // without that, its absence below would prove little. Both prints use the same file, so
        // the text is taken before the second one.
        QVERIFY(pdfText(printPdf(layout, {.printItemCode = true})).contains(QStringLiteral("6281000010011")));
        const QString text = pdfText(printPdf(layout, {.printItemCode = false}));
        QVERIFY(!text.contains(QStringLiteral("6281000010011")));
        QVERIFY(!text.contains(QStringLiteral("Item Code")));
        QVERIFY(text.contains(QStringLiteral("FRESH MILK 2L")));
    }

    // ------------------------------------------------------------ send panel

    // The user's Documents folder: a fresh one for each case.
    QString documents()
    {
        // Builds the folder name from the running test and its data row, with other characters
        // than letters, digits and hyphens replaced: the row "SalesInvoiceType 0" ends in
        // "SalesInvoiceType_0". Calling it again within a case gives the same path, so tests also
        // use it to spell out expected names. Qt Test does not run it as a test, because it
        // returns a value.
        const QString home = dir_.filePath(QStringLiteral("home-%1-%2")
                                               .arg(QString::fromLatin1(QTest::currentTestFunction()),
                                                    QString::fromLatin1(QTest::currentDataTag()))
                                               .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]")), QStringLiteral("_")));
        // On Linux Qt finds the Documents folder through these two variables. Without the second,
        // the user's own configuration could point it elsewhere. Tests have to call this before
        // they ask for a pdfPath; the folder itself is not created here.
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
        return home + QStringLiteral("/Documents");
    }

    void setLayout(int layout)
    {
        // The send panel is given no layout number, so a test chooses one by storing it in the
        // workstation settings. As it takes a parameter, Qt Test does not run this slot by itself.
        dm().CompanyLoc.edit();
        dm().CompanyLoc.field(QStringLiteral("SalesInvoiceType")).setValue(layout);
        QVERIFY(dm().CompanyLoc.post());
    }

    void pdfFileWrittenForEveryLayout_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("nontax");
        QTest::addColumn<QString>("golden");
        // Type 3 is included here: printing it gives nothing, yet "PDF File" has to write a file.
        // Types 1 and 2 are expected to give the title picture page, 6 the A5 page, and the rest
        // the page of layout 0.
        for (int layout = 0; layout <= 9; ++layout) {
            const char* golden = layout == 1 || layout == 2 ? "layout1.txt" : layout == 6 ? "layout6.txt" : "layout0.txt";
            QTest::addRow("SalesInvoiceType %d", layout) << layout << 0 << golden;
        }
        // Differs from printing, where type 0 with a non-tax company gives the text in
        // layout0-medical.txt.
        QTest::newRow("0 with a non-tax company: still the taxed layout") << 0 << 1 << "layout0.txt";
    }

    // Whatever the layout, "PDF File" writes the file afresh; an older file
    // of the same number is never left in its place.
    void pdfFileWrittenForEveryLayout()
    {
        QFETCH(int, layout);
        QFETCH(int, nontax);
        QFETCH(QString, golden);
        f_->setCompany({{QStringLiteral("Nontax"), nontax}});
        f_->exec(QStringLiteral("UPDATE {Users} SET {SignatureFile} = ?"), {png(QColor(0x55, 0x55, 0x55), QStringLiteral("A"), {240, 80})});
        setLayout(layout);
        const qint64 id = posted(shopping());
        // The folder has to exist before the older file can be put into it.
        QDir().mkpath(documents());
        const QString pdf = SalesInvoiceSend::pdfPath(id);
        QCOMPARE(pdf, documents() + QStringLiteral("/Sales Invoice # 1.pdf"));
        {
            // The block closes this file, and so flushes it, before savePdf replaces it. If its
            // content were left in place, the comparison with the golden text would fail.
            QFile stale(pdf);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("stale");
        }
        SalesInvoiceSend send(dm(), f_->prompter());
        QVERIFY(send.savePdf({}));
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Info),
                 QStringList{QStringLiteral("PDF Files has been save to your Documents Folder")});
        compareGolden(goldenDir(), golden, pdfText(pdf));
        QCOMPARE(dm().Sales_Main.field(QStringLiteral("Sales_Main_Id")).asInteger(), id);
    }

    void unpostedInvoiceIsNotSent()
    {
        enter(shopping());
        // Called for its effect alone: it moves the Documents folder, so pdfPath(1) at the end
        // points into a fresh one.
        documents();
        SalesInvoiceSend send(dm(), f_->prompter());
        EmailSender sender;
        // Starts as true, so the check below shows that pdfToPrint itself sets it to false and
        // keeps the panel open.
        bool closePanel = true;
        QVERIFY(!send.maySend());
        QVERIFY(!send.savePdf({}));
        QVERIFY(send.pdfToPrint({}, closePanel).isEmpty());
        QVERIFY(!closePanel);
        QVERIFY(!send.email({}, sender));
        QVERIFY(send.invoiceWorkbook().isEmpty());
        QVERIFY(send.packingListWorkbook().isEmpty());
        const QString notSaved = QStringLiteral("Invoice not Save");
        // Six calls, six messages, in the order of the calls. maySend has a wording of its own;
        // the other five share notSaved.
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Info),
                 (QStringList{QStringLiteral("Sales Invoice Not Save"), notSaved, notSaved, notSaved, notSaved, notSaved}));
        QVERIFY(!QFile::exists(SalesInvoiceSend::pdfPath(1)));
    }

    // Reads the WhatsApp queue in line order. Number and file name come back as they are; for the
    // last three columns only NULL or not is reported, as the words "null", "text" or "set", so an
    // empty string is not taken for NULL.
    QList<QStringList> outbox()
    {
        QList<QStringList> rows;
        Connection& w = dm().CompanyADO;
        // expandNames turns the names in braces into the form the current backend wants. The query
        // is held by reference, so finish() is called once the rows are read.
        QSqlQuery& q = w.exec(w.dialect().expandNames(
            QStringLiteral("SELECT {WhatsAppNo}, {fliename}, {Test}, {sendtype}, {sended} FROM {WhatsAppSend} ORDER BY {Lineno}")));
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).isNull() ? "null" : "text",
                                q.value(3).isNull() ? "null" : "set", q.value(4).isNull() ? "null" : "set"};
        q.finish();
        return rows;
    }

    void whatsApp_data()
    {
        // answer is the user's reply to the question, shown lists the messages in order, and
        // queued stands for three things at once: the returned value, the PDF on disk and the row
        // in the queue.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("pdfFails");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("queued");

        QTest::newRow("queued") << true << "971501234567" << false
                                << QStringList{"Send to Customer WhatsApp ", "Sended to WhatsApp Getway"} << true;
        QTest::newRow("cancelled: no file, no row") << false << "971501234567" << false
                                                    << QStringList{"Send to Customer WhatsApp "} << false;
        QTest::newRow("no number: refused after the question")
            << true << "" << false
            << QStringList{"Send to Customer WhatsApp ", "WhtatApp Number not define in customer data"} << false;
        // The %1 is filled in by the test, since the path is not known until the invoice and its
        // Documents folder exist.
        QTest::newRow("PDF not written: no row, the reason shown")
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
        const qint64 id = posted(shopping());
        f_->exec(QStringLiteral("UPDATE {Sales_Main} SET {WhatsAppNo} = ? WHERE {Sales_Main_Id} = ?"), {number, id});
        dm().Sales_Main.refresh();
        documents();
        const QString pdf = SalesInvoiceSend::pdfPath(id);
        // A folder that carries the PDF's name and is not empty cannot be replaced by a file, so
        // writing fails without any change to permissions.
        if (pdfFails)
            QVERIFY(QDir().mkpath(pdf + QStringLiteral("/in the way")));
        // Has to be queued before the call that asks, and after posted, which clears the prompter.
        f_->prompter().queueAnswer(answer);
        SalesInvoiceSend send(dm(), f_->prompter());
        QCOMPARE(send.queueWhatsApp({}), queued);

        // Collects messages of every kind, so the question counts as well as what follows it.
        QStringList texts;
        for (const auto& m : f_->prompter().messages())
            texts << m.text;
        if (pdfFails)
            shown.last() = shown.last().arg(pdf);
        QCOMPARE(texts, shown);
        // True just for the queued row. In the failing row something does exist at that path, but
        // it is a folder, so isFile is false there too.
        QCOMPARE(QFileInfo(pdf).isFile(), queued);
        // A queued row holds the number with "@c.us" added and the full path of the PDF; the other
        // three columns stay NULL.
        if (queued)
            QCOMPARE(outbox(), (QList<QStringList>{{number + QStringLiteral("@c.us"), pdf, "null", "null", "null"}}));
        else
            QVERIFY(outbox().isEmpty());
    }

    // The e-mail goes to the invoice's own customer; a cash invoice has none,
    // so nothing goes to whoever was mailed before.
    void emailGoesToTheInvoicesCustomer()
    {
        documents();
        // The address is stored with the customer's account, not on the invoice, so it has to be
        // found through Costumer_Id.
        const qint64 customer = f_->insertRow(QStringLiteral("AccountsList"),
                                              {{QStringLiteral("AccTpey"), 2}, {QStringLiteral("AccountName"), QStringLiteral("Customer A")},
                                               {QStringLiteral("emailaddress"), QStringLiteral("a@customer.example")}});
        dm().CompanyLoc.edit();
        dm().CompanyLoc.field(QStringLiteral("EmailServerType")).setValue(0);
        QVERIFY(dm().CompanyLoc.post());
        // No mail program: the sender says so, and the fields show what it was given.
        const QByteArray path = qgetenv("PATH");
        // dir_ holds no programs, so looking up a mail program by name fails. The old value is
        // kept above because programs started by name, such as pdftoppm in keepShot, need it in
        // later tests.
        qputenv("PATH", dir_.path().toLocal8Bit());
        const qint64 first = posted(shopping());
        // enter sets no customer id, which makes its invoices cash invoices. Linking this one
        // afterwards gives the first half of the test its customer.
        f_->exec(QStringLiteral("UPDATE {Sales_Main} SET {Costumer_Id} = ? WHERE {Sales_Main_Id} = ?"), {customer, first});
        dm().Sales_Main.refresh();
        SalesInvoiceSend send(dm(), f_->prompter());
        EmailSender sender;
        // Sending fails, but by then the sender has been filled in and the PDF written, which is
        // what the checks below look at.
        QVERIFY(!send.email({}, sender));
        QCOMPARE(sender.Emailto, QStringLiteral("a@customer.example"));
        QCOMPARE(sender.Subject, QStringLiteral("Sales Invoice # %1").arg(first));
        QCOMPARE(sender.Body, QStringLiteral("Sales Invoice # %1").arg(first));
        QCOMPARE(sender.Attachment, SalesInvoiceSend::pdfPath(first));
        QVERIFY(QFileInfo(sender.Attachment).isFile());

        f_->prompter().clear();
        // A second invoice without a customer, sent through the same two objects: an address left
        // over from the first one would show up in sender.Emailto.
        const qint64 cash = posted(shopping());
        QVERIFY(cash != first);
        QVERIFY(!send.email({}, sender));
        // Put back before the remaining checks, since a failing one leaves the function at once.
        qputenv("PATH", path);
        QVERIFY(sender.Emailto.isEmpty());
        QCOMPARE(sender.Attachment, SalesInvoiceSend::pdfPath(cash));
        // Just the message about the missing address; those of the first attempt were cleared
        // above.
        QCOMPARE(f_->prompter().messages().size(), 1);
        QVERIFY(f_->prompter().messages().first().text.startsWith(QStringLiteral("There is no e-mail address to send to")));
    }

    // Prints the active sheet through Python, one text line for each row with cells joined by "|".
    // repr puts strings in quotes and leaves numbers bare, so a number stored as text would be
    // noticed, and it shows a line break inside a cell as \n. Floats are rounded to 6 places, and
    // empty cells at the end of a row are dropped, so a blank row gives an empty line. If Python
    // fails, the result is empty.
    static QString workbookCells(const QString& path)
    {
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "for row in ws.iter_rows(values_only=True):\n"
                                 "    print('|'.join('' if v is None else repr(round(v, 6) if isinstance(v, float) else v) for v in row).rstrip('|'))\n"),
                  path});
        py.waitForFinished(60000);
        return QString::fromUtf8(py.readAllStandardOutput());
    }

    void workbooksReadBack()
    {
        documents();
        const qint64 id = posted(shopping());
        // Replaces "Cash Customer" by SQL after posting; the refresh below is needed for the
        // dataset to see it. Both workbooks have to show the new name.
        f_->exec(QStringLiteral("UPDATE {Sales_Main} SET {Costumer_Name} = ? WHERE {Sales_Main_Id} = ?"),
                 {QStringLiteral("Coral Mart"), id});
        dm().Sales_Main.refresh();
        SalesInvoiceSend send(dm(), f_->prompter());
        const QString invoice = send.invoiceWorkbook();
        QCOMPARE(invoice, documents() + QStringLiteral("/Sales Invoice # 1.xlsx"));
        const QString packing = send.packingListWorkbook();
        QCOMPARE(packing, documents() + QStringLiteral("/Packing List # 1.xlsx"));
        QCOMPARE(f_->prompter().messages().size(), 0);

        // 2 x 6.5 = 13 (VAT 0.65), 1.5 x 12.25 = 18.375 (0.91875), 3 x 4.75 = 14.25 (0.7125).
        const QString expected = QStringLiteral(
            "'STORVANE TRADING LLC'\n"
            "'Tax Invoice'\n"
            "'Invoice No.: 1'\n"
            "'Date: 05/03/2024'\n"
            "'Customer: Coral Mart'\n"
            "'TRN #: 100200300400003'\n"
            "\n"
            "'S/no'|'Item Code'|'Description'|'Qty'|'Price'|'Amount'|'VAT %'|'VAT'|'G-Total'\n"
            "1|'6281000010011'|'FRESH MILK 2L'|2|6.5|13|5|0.65|13.65\n"
            "2|'6281000010028'|'حليب طازج كامل الدسم\\nCut in halves'|1.5|12.25|18.375|5|0.91875|19.29375\n"
            "3|'6281000010035'|'BASMATI RICE 5KG'|3|4.75|14.25|5|0.7125|14.9625\n"
            "|||||||'Gross Value'|45.625\n"
            "|||||||'Discount'|0\n"
            "|||||||'VAT'|2.28125\n"
            "|||||||'Total Bill'|47.90625\n");
        // Split into lines so that a failure names the first row that differs. The four G-Total
        // figures agree: 13.65 + 19.29375 + 14.9625 = 47.90625, the total bill.
        QCOMPARE(workbookCells(invoice).split(QLatin1Char('\n')), expected.split(QLatin1Char('\n')));
        // Total weight is quantity times the 1.25 from enter: 2.5 + 1.875 + 3.75 = 8.125, for 2 +
        // 1.5 + 3 = 6.5 pieces. The remark "Cut in halves" belongs to the description in the
        // invoice workbook and is not expected here.
        QCOMPARE(workbookCells(packing).split(QLatin1Char('\n')), QStringLiteral(
            "'STORVANE TRADING LLC'\n"
            "'Packing List'\n"
            "'Invoice No.: 1'\n"
            "'Date: 05/03/2024'\n"
            "'Customer: Coral Mart'\n"
            "'Shiping Address: Warehouse 12, Jebel Ali'\n"
            "\n"
            "'S/No'|'Item Code'|'Item Name'|'Qty'|'HS Code'|'Total Weight'|'Box No'\n"
            "1|'6281000010011'|'FRESH MILK 2L'|2|'0401.20'|2.5|'B-1'\n"
            "2|'6281000010028'|'حليب طازج كامل الدسم'|1.5|'0401.20'|1.875|'B-1'\n"
            "3|'6281000010035'|'BASMATI RICE 5KG'|3|'0401.20'|3.75|'B-1'\n"
            "||'Total'|6.5||8.125\n").split(QLatin1Char('\n')));
    }

    // ------------------------------------------------------------ notes

    void notesShowTheInvoiceOnScreen_data()
    {
        QTest::addColumn<SalesNote>("note");
        QTest::addColumn<QString>("golden");
        QTest::newRow("delivery note") << SalesNote::Delivery << "delivery-note.txt";
        QTest::newRow("stock issuing") << SalesNote::StockIssuing << "stock-issuing.txt";
    }

    // Posted or not: an invoice still open prints without a message.
    void notesShowTheInvoiceOnScreen()
    {
        QFETCH(SalesNote, note);
        QFETCH(QString, golden);
        // enter and not posted: unlike an invoice, a note is printed for a record that is still
        // open, and the empty prompter below confirms that it does so silently.
        enter(shopping());
        const QString pdf = dir_.filePath(QStringLiteral("note.pdf"));
        printSalesNote(dm(), note, InvoiceOutput::Pdf, pdf);
        QCOMPARE(f_->prompter().messages().size(), 0);
        // The call above hands back nothing that is checked here, so the text read from the file
        // is the proof that the note was written.
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("حليب طازج كامل الدسم")));
        if (note == SalesNote::Delivery)
            keepShot(pdf, QStringLiteral("delivery-note"));
        compareGolden(goldenDir(), golden, text);
    }
};

// As the class with Q_OBJECT is declared in a .cpp file, the moc output has to be included after
// it, as is done below; otherwise its meta-object code would be missing when linking.
STORVANE_TEST_MAIN_BACKENDS(TestInvoiceLayouts)

#include "tst_invoicelayouts.moc"
