/*
 * Runs reports from a small SQLite table through rendering, PDF, CSV, workbook and preview, and
 * checks what comes out. A test adds rows with addLine, opens them with openLines, builds a Report
 * that points at that dataset, and passes it to the renderer or a save function. PDFs are then
 * read back with outside programs and compared as text, sizes and page counts, some against golden
 * files. The remaining tests cover barcodes, file permissions, failed writes and the installed
 * report windows. The database is new for each run, while the output folder is shared.
 */
#include "barcode.h"
#include "dataset.h"
#include "output.h"
#include "readback.h"
#include "renderer.h"
#include "reportdescription.h"
#include "reportwindows.h"
#include "testdb.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

namespace {

// The fixture table behind the reports. addLine leaves Lineno out of its INSERT, so the database
// has to number the rows, and that number then gives the order within a category.
TableDef lineTable()
{
    TableDef t;
    t.name = QStringLiteral("Report_Lines");
    t.key = QStringLiteral("Lineno");
    t.columns = {{QStringLiteral("Lineno"), FieldType::Integer, 0, true},
                 {QStringLiteral("Category"), FieldType::Text, 50},
                 {QStringLiteral("Item_Name"), FieldType::Text, 100},
                 {QStringLiteral("Barcode"), FieldType::Text, 50},
                 {QStringLiteral("Qty"), FieldType::Float},
                 {QStringLiteral("Price"), FieldType::Float},
                 {QStringLiteral("Total"), FieldType::Float}};
    return t;
}

// A file that cannot be opened gives an empty array, so a missing export fails the comparison with
// its golden file or its old content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// STORVANE_SHOTS names a folder that receives the rendered pages as PNG.
void keepShot(const QString& pdf, const QString& name)
{
    // With the variable unset or empty nothing is rendered, so an ordinary run skips this extra
    // work.
    const QString dir = qEnvironmentVariable("STORVANE_SHOTS");
    if (!dir.isEmpty())
        runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf,
                                                QDir(dir).filePath(name)});
}

// Draws the logo in code, so the report tests need no image file. The corners stay transparent,
// which takes a picture with an alpha channel through the PDF writer as well.
QByteArray logoPng()
{
    QImage img(120, 120, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.setPen(Qt::NoPen);
    p.drawEllipse(4, 4, 112, 112);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(64);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("S"));
    // Painting has to end before the image is saved: the painter is still attached to it until
    // then.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Members not named in the braces keep the defaults of TextStyle, so these styles change weight
// and alignment and nothing else.
const TextStyle bold{.bold = true};
const TextStyle right{.align = Qt::AlignRight};
const TextStyle boldRight{.bold = true, .align = Qt::AlignRight};

} // namespace

// Qt Test uses one object of this class for the whole run. init and cleanup therefore rebuild the
// database, connection and dataset around each test function and each data row, so rows added by
// one do not reach the next.
class TestReporting : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    // Declared after db_ and before lines_, so that even plain destruction, which runs in reverse
    // order, ends the dataset first and the database last.
    std::unique_ptr<Connection> conn_;
    std::unique_ptr<Dataset> lines_;
    // Lives as long as the test object, so files from earlier tests and data rows are still there.
    // A test that needs a clean path must remove the file or use a folder of its own.
    QTemporaryDir dir_;

    // Writes straight to the table through the connection, so call it before openLines. The total
    // is stored unrounded as qty * price: 1.5 at 4.25 is kept as 6.375, and rounding is left to
    // the mask that prints it.
    void addLine(const QString& category, const QString& name, const QString& barcode, double qty, double price)
    {
        conn_->execWrite(QStringLiteral("INSERT INTO Report_Lines (Category, Item_Name, Barcode, Qty, Price, Total) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {category, name, barcode, qty, price, qty * price});
    }

    void openLines(const QString& filter = {})
    {
        // Replaces the previous dataset, so a Report built earlier would be left with a dangling
        // data pointer. Build reports after this call.
        lines_ = std::make_unique<Dataset>(conn_.get(), QStringLiteral("Report_Lines"));
        lines_->setTableName(QStringLiteral("Report_Lines"));
        // Groups break where Category changes from one row to the next, so the rows of a category
        // must stand together. Lineno then keeps them in the order they were added.
        lines_->setOrder(QStringLiteral("Category;Lineno"));
        lines_->setFilter(filter);
        // An empty filter text also switches filtering off, so the default argument shows the
        // whole table.
        lines_->setFiltered(!filter.isEmpty());
        lines_->open();
    }

    // A shop's sales list on A4: the items of each category with its total,
    // a grand total and "Page n of m" at the foot of each page.
    Report salesByCategory()
    {
        Report r;
        r.title = QStringLiteral("Sales by category");
        // The report borrows the dataset. It must be open before rendering and must outlive the
        // report.
        r.data = lines_.get();
        // The picture's function captures these bytes by value, because it is called while
        // rendering, after this method has returned.
        const QByteArray logo = logoPng();
        // Positions and sizes are in millimetres, measured from the band's own corner. The bands
        // are laid out 190 mm wide: an A4 page of 210 mm less 10 mm at either side.
        r.titleBand = {28,
                       {rpt::picture({0, 0, 20, 20}, [logo](const RenderContext&) { return QVariant(logo); }),
                        rpt::text({24, 0, 100, 9}, QStringLiteral("Storvane Trading"), {.size = 16, .bold = true}),
                        rpt::text({24, 9, 100, 6}, QStringLiteral("Sales by category")),
                        rpt::text({24, 15, 100, 5}, QStringLiteral("From 01/03/2024 to 05/03/2024"), {.size = 8}),
                        rpt::text({120, 0, 70, 9}, QStringLiteral("تقرير المبيعات"), {.size = 14, .bold = true}),
                        rpt::line({0, 24}, {190, 24}, 0.5)}};
        // The captions start at the same x as the detail fields under them: 1, 15, 95, 130, 148
        // and 168. Move a column in both bands together.
        r.columnHeader = {8,
                          {rpt::box({0, 0, 190, 8}),
                           rpt::text({1, 0, 13, 8}, QStringLiteral("S/No"), bold),
                           rpt::text({15, 0, 80, 8}, QStringLiteral("Item"), bold),
                           rpt::text({95, 0, 35, 8}, QStringLiteral("Barcode"), bold),
                           rpt::text({130, 0, 18, 8}, QStringLiteral("Qty"), boldRight),
                           rpt::text({148, 0, 20, 8}, QStringLiteral("Price"), boldRight),
                           rpt::text({168, 0, 21, 8}, QStringLiteral("Total"), boldRight)}};
        // One group level. The heading names the category, and the footing prints after its last
        // row, with a sum that covers that category alone.
        r.groups.push_back({QStringLiteral("Category"),
                            {8, {rpt::field({1, 1, 120, 7}, QStringLiteral("Category"), {.size = 10, .bold = true})}},
                            {9,
                             {rpt::line({130, 0.5}, {190, 0.5}),
                              rpt::expr({95, 1, 53, 7},
                                        [](const RenderContext& c) {
                                            // The footing prints once the group is over, yet
                                            // Category must still read as the finished group's
                                            // value and not that of the row that ended it.
                                            return QVariant(QStringLiteral("Total ") + c.field("Category").toString());
                                        },
                                        boldRight),
                              rpt::sum({168, 1, 21, 7}, QStringLiteral("Total"), {.bold = true, .align = Qt::AlignRight, .mask = "%n"})}}});
        // Three masks are in use on purpose: quantities with three decimals, prices grouped with
        // two, and totals through the %n form, so the golden file covers them side by side.
        r.detail = {6,
                    {rpt::lineNo({1, 0, 10, 6}, right),
                     rpt::field({15, 0, 80, 6}, QStringLiteral("Item_Name")),
                     rpt::field({95, 0, 35, 6}, QStringLiteral("Barcode")),
                     rpt::field({130, 0, 18, 6}, QStringLiteral("Qty"), {.align = Qt::AlignRight, .mask = "0.000"}),
                     rpt::field({148, 0, 20, 6}, QStringLiteral("Price"), {.align = Qt::AlignRight, .mask = "#,##0.00"}),
                     rpt::field({168, 0, 21, 6}, QStringLiteral("Total"), {.align = Qt::AlignRight, .mask = "%n"})}};
        // The same kind of sum as in the group footing, but here in the summary it runs over the
        // whole report.
        r.summary = {14,
                     {rpt::line({0, 2}, {190, 2}, 0.5),
                      rpt::text({95, 4, 53, 8}, QStringLiteral("Grand total"), {.size = 11, .bold = true, .align = Qt::AlignRight}),
                      rpt::sum({148, 4, 41, 8}, QStringLiteral("Total"), {.size = 11, .bold = true, .align = Qt::AlignRight, .mask = "%n"})}};
        // "of %2" needs the page total, so the number of pages must be known before the first
        // footer is drawn.
        r.pageFooter = {8,
                        {rpt::line({0, 1}, {190, 1}),
                         rpt::text({0, 2, 80, 6}, QStringLiteral("Printed 05/03/2024"), {.size = 8}),
                         rpt::pageNumber({110, 2, 80, 6}, QStringLiteral("Page %1 of %2"), {.size = 8, .align = Qt::AlignRight})}};
        return r;
    }

    // Adds 36 fixed rows: 12 drinks, 14 groceries and 10 household goods. At 6 mm a row, with
    // title, headers, group bands, summary and footer, they need 325 mm, more than the 277 mm
    // between the margins of one A4 page. The golden files depend on these names and numbers, so a
    // change here changes them too.
    void fillShop()
    {
        const QStringList drinks{"Mineral water 1.5L", "Orange juice 1L", "Cola 330ml", "Laban 1L", "Fresh milk 2L",
                                 "Apple juice 200ml", "Iced tea 500ml", "Mango nectar 1L", "Sparkling water 750ml",
                                 "Energy drink 250ml", "Coffee 240ml", "Lemon mint 300ml"};
        const QStringList grocery{"Basmati rice 5kg", "Sugar 2kg", "Sunflower oil 1.8L", "Tea bags x100", "Flour 10kg",
                                  "Lentils 1kg", "Chickpeas 1kg", "Salt 700g", "Tomato paste 400g", "Dates 1kg",
                                  "Tahini 500g", "Pasta 500g", "Honey 500g", "Olive oil 1L"};
        const QStringList household{"Dish soap 1L", "Laundry powder 3kg", "Tissue box x5", "Bleach 2L", "Sponges x6",
                                    "Garbage bags x30", "Air freshener", "Glass cleaner 750ml", "Hand wash 500ml",
                                    "Aluminium foil 30m"};
        int n = 0;
        // Pads the number to five digits behind a fixed prefix, so codes keep one length: 1 gives
        // 6281000000001.
        auto code = [](int i) { return QStringLiteral("62810000%1").arg(i, 5, 10, QLatin1Char('0')); };
        for (const QString& s : drinks) {
            ++n;
            // The remainders vary quantity and price without chance. The first drink, n = 1, gets
            // quantity 2 at 2.50, a total of 5.00.
            addLine("Drinks", s, code(n), 1 + n % 7, 1.25 * (n % 9 + 1));
        }
        for (const QString& s : grocery) {
            ++n;
            // The added 0.005 puts prices on half a cent to exercise rounding. The first grocery
            // row, n = 13, has quantity 2 at 7.505: the price prints as 7.51, the total as 15.01,
            // not twice the printed price.
            addLine("Grocery", s, code(n), 0.5 * (n % 5 + 1), 3.75 * (n % 6 + 1) + 0.005);
        }
        for (const QString& s : household) {
            ++n;
            addLine("Household", s, code(n), n % 4 + 1, 2.5 * (n % 8 + 1));
        }
    }

    // A till receipt on 72.98 mm roll paper.
    Report receipt()
    {
        Report r;
        r.title = QStringLiteral("Receipt 1024");
        // Roll paper has a fixed width, and its height comes from the bands that are printed.
        r.paper = PaperSize::Roll;
        // Left, top, right, bottom. The sides leave 72.98 - 3 - 3 = 66.98 mm, the width the bands
        // below are laid out to.
        r.margins = {3, 4, 3, 6};
        r.data = lines_.get();
        const TextStyle centre{.align = Qt::AlignHCenter};
        const TextStyle small{.size = 7};
        const TextStyle smallRight{.size = 7, .align = Qt::AlignRight};
        r.titleBand = {33,
                       {rpt::text({0, 0, 66.98, 7}, QStringLiteral("Storvane Trading"), {.size = 12, .bold = true, .align = Qt::AlignHCenter}),
                        rpt::text({0, 7, 66.98, 6}, QStringLiteral("فاتورة ضريبية مبسطة"), {.size = 10, .bold = true, .align = Qt::AlignHCenter}),
                        rpt::text({0, 13, 66.98, 5}, QStringLiteral("Tel 4412 8890"), {.size = 7, .align = Qt::AlignHCenter}),
                        rpt::text({0, 19, 33, 5}, QStringLiteral("Invoice No: 1024"), small),
                        rpt::expr({33, 19, 33.98, 5}, [](const RenderContext&) { return QVariant(QDate(2024, 3, 5)); },
                                  {.size = 7, .align = Qt::AlignRight, .mask = "dd/mm/yyyy"}),
                        rpt::text({0, 24, 33, 5}, QStringLiteral("Cashier: Admin"), small),
                        rpt::text({33, 24, 33.98, 5}, QStringLiteral("الكاشير"), smallRight),
                        rpt::line({0, 31}, {66.98, 31})}};
        // The four columns fill the width exactly: 32 + 8 + 12 + 14.98 = 66.98. The detail band
        // uses the same positions.
        r.columnHeader = {6,
                          {rpt::text({0, 0, 32, 5}, QStringLiteral("Item"), {.size = 7, .bold = true}),
                           rpt::text({32, 0, 8, 5}, QStringLiteral("Qty"), {.size = 7, .bold = true, .align = Qt::AlignRight}),
                           rpt::text({40, 0, 12, 5}, QStringLiteral("Price"), {.size = 7, .bold = true, .align = Qt::AlignRight}),
                           rpt::text({52, 0, 14.98, 5}, QStringLiteral("Total"), {.size = 7, .bold = true, .align = Qt::AlignRight}),
                           rpt::line({0, 5.5}, {66.98, 5.5})}};
        // The quantity mask drops unused decimals, so 2 prints as "2", while price and total keep
        // two.
        r.detail = {5,
                    {rpt::field({0, 0, 32, 5}, QStringLiteral("Item_Name"), {.size = 7, .align = Qt::AlignLeft}),
                     rpt::field({32, 0, 8, 5}, QStringLiteral("Qty"), {.size = 7, .align = Qt::AlignRight, .mask = "#.##"}),
                     rpt::field({40, 0, 12, 5}, QStringLiteral("Price"), {.size = 7, .align = Qt::AlignRight, .mask = "0.00"}),
                     rpt::field({52, 0, 14.98, 5}, QStringLiteral("Total"), {.size = 7, .align = Qt::AlignRight, .mask = "%n"})}};
        // The band's height counts in full towards the length of the paper, so the 2 mm below the
        // last text are printed too.
        r.summary = {38,
                     {rpt::line({0, 1}, {66.98, 1}),
                      rpt::text({0, 2, 30, 7}, QStringLiteral("TOTAL"), {.size = 10, .bold = true}),
                      rpt::text({26, 2, 18, 7}, QStringLiteral("المجموع"), {.size = 9, .bold = true, .align = Qt::AlignHCenter}),
                      rpt::sum({40, 2, 26.98, 7}, QStringLiteral("Total"), {.size = 10, .bold = true, .align = Qt::AlignRight, .mask = "%n"}),
                      rpt::line({0, 10}, {66.98, 10}),
                      rpt::barcode({8, 12, 50.98, 16}, [](const RenderContext&) { return QVariant(QStringLiteral("INV1024")); }),
                      rpt::text({0, 30, 66.98, 6}, QStringLiteral("Thank you for shopping with us"), {.size = 7, .align = Qt::AlignHCenter})}};
        return r;
    }

private slots:
    // Runs before each test function and each data row. The table has to be in the catalog before
    // createMissingTables, which creates what the catalog lists.
    void init()
    {
        db_ = std::make_unique<TestDatabase>(QStringLiteral("sqlite"));
        conn_ = db_->connect();
        conn_->catalog().add(lineTable());
        conn_->createMissingTables();
    }

    // Runs after a failed test too. The dataset holds a plain pointer to the connection, so it
    // goes first, and the connection goes before the database it is open on.
    void cleanup()
    {
        lines_.reset();
        conn_.reset();
        db_.reset();
    }

    void groupedA4AcrossTwoPages()
    {
        fillShop();
        openLines();
        // Leaves the dataset in the middle, on a row a user might have selected. Counting the
        // pages and saving both walk through the rows, and neither may move this position.
        lines_->moveTo(7);
        const Report report = salesByCategory();
        QCOMPARE(ReportRenderer(report).pageCount(), 2);

        const QString pdf = dir_.filePath(QStringLiteral("sales.pdf"));
        savePdf(report, pdf);
        QCOMPARE(lines_->recNo(), 7);  // the caller's row is kept
        keepShot(pdf, QStringLiteral("sales-a4"));
        // The text of the whole PDF is compared, so captions, group totals, the grand total and
        // page numbers are checked together.
        compareGolden(STORVANE_GOLDEN_DIR, QStringLiteral("sales-a4.txt"), pdfText(pdf).toUtf8());
    }

    void rollPaperFollowsItsRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("golden");
        QTest::newRow("two-rows") << 2 << "receipt-2.txt";
        QTest::newRow("five-rows") << 5 << "receipt-5.txt";
    }

    void rollPaperFollowsItsRows()
    {
        // At most five rows: the names list below has five entries and is indexed without a check.
        QFETCH(int, rows);
        QFETCH(QString, golden);
        // The second name is Arabic, so both golden receipts hold text in both directions.
        const QStringList names{"Fresh milk 2L", "حليب طازج", "Basmati rice 5kg", "Dates 1kg", "Tea bags x100"};
        for (int i = 0; i < rows; ++i)
            addLine("Drinks", names[i], QString(), i + 1, 2.25 * (i + 1));
        openLines();
        const Report report = receipt();

        // Margins and bands, nothing more: 4 + 33 + 6 + 5 per row + 38 + 6.
        const double expectedMm = 4 + 33 + 6 + 5.0 * rows + 38 + 6;
        // Asks the renderer for the paper size before a file is written, so a wrong layout can be
        // told apart from a wrong PDF. Two rows give 97 mm, five give 112 mm.
        ReportRenderer renderer(report);
        QCOMPARE(renderer.pageCount(), 1);
        const QSizeF paper = renderer.pageLayout().fullRect(QPageLayout::Millimeter).size();
        QVERIFY(qAbs(paper.width() - 72.98) < 0.01);
        QVERIFY2(qAbs(paper.height() - expectedMm) < 0.01, qPrintable(QString::number(paper.height())));

        const QString pdf = dir_.filePath(QStringLiteral("receipt.pdf"));
        savePdf(report, pdf);
        // The PDF's one page has that size (in points).
        const QString info = runProgram(QStringLiteral("pdfinfo"), {pdf});
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
        QVERIFY2(m.hasMatch(), qPrintable(info));
        // 72 points make an inch of 25.4 mm, so the width is about 206.9 points. The tolerance of
        // half a point allows for a PDF size written in whole points, 207 here.
        QVERIFY(qAbs(m.captured(1).toDouble() - 72.98 / 25.4 * 72) < 0.5);
        QVERIFY(qAbs(m.captured(2).toDouble() - expectedMm / 25.4 * 72) < 0.5);
        // The line end in the pattern matters: without it, 10 or 12 pages would match as well.
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        if (rows == 5)
            keepShot(pdf, QStringLiteral("receipt-roll"));
        compareGolden(STORVANE_GOLDEN_DIR, golden, pdfText(pdf).toUtf8());
    }

    void paperSizesPaginate_data()
    {
        QTest::addColumn<PaperSize>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QSizeF>("points");  // Qt writes whole points
        QTest::addColumn<int>("pages");  // 40 rows of 10 mm between 10 mm margins
        // 297 mm less both margins leaves 277 mm, room for 27 rows of 10 mm, so the 40 rows need
        // two pages. On its side A4 leaves 190 mm and 19 rows, so three pages.
        QTest::newRow("a4") << PaperSize::A4 << false << QSizeF(595.3, 841.9) << 2;
        QTest::newRow("a4-landscape") << PaperSize::A4 << true << QSizeF(841.9, 595.3) << 3;
        QTest::newRow("a5") << PaperSize::A5 << false << QSizeF(419.5, 595.3) << 3;
        // The shortest page of the set: 148 - 20 = 128 mm holds 12 rows, so 40 rows make pages of
        // 12, 12, 12 and 4.
        QTest::newRow("a5-landscape") << PaperSize::A5 << true << QSizeF(595.3, 419.5) << 4;
        QTest::newRow("letter") << PaperSize::Letter << false << QSizeF(612, 792) << 2;
        // Has the width of A4 but its own height: 250 mm between the margins is 25 rows, then 15
        // on the second page.
        QTest::newRow("210 x 270 mm") << PaperSize::Custom << false << QSizeF(595.3, 765.4) << 2;
    }

    void paperSizesPaginate()
    {
        QFETCH(PaperSize, paper);
        QFETCH(bool, landscape);
        QFETCH(QSizeF, points);
        QFETCH(int, pages);
        for (int i = 1; i <= 40; ++i)
            addLine("Drinks", QStringLiteral("Item %1").arg(i), QString(), i, 1);
        openLines();
        Report r;
        r.data = lines_.get();
        r.paper = paper;
        // Set for the named sizes as well, where it must have no effect: the A4 row still expects
        // 841.9 points of height, not 765.4.
        r.customPaperMm = {210, 270};
        r.landscape = landscape;
        r.detail = {10, {rpt::field({0, 0, 100, 10}, QStringLiteral("Item_Name"))}};
        const QString pdf = dir_.filePath(QStringLiteral("paper.pdf"));
        savePdf(r, pdf);
        const QString info = runProgram(QStringLiteral("pdfinfo"), {pdf});
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)\\n[\\s\\S]*Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
        QVERIFY2(m.hasMatch(), qPrintable(info));
        QCOMPARE(m.captured(1).toInt(), pages);
        // A point of slack covers sizes rounded to whole points, such as 595 for 595.3.
        QVERIFY2(qAbs(m.captured(2).toDouble() - points.width()) < 1 && qAbs(m.captured(3).toDouble() - points.height()) < 1,
                 qPrintable(info));
        // The last row is the last line of the last page.
        const QStringList pageTexts = pdfText(pdf).split(QLatin1Char('\f'));
        // The text is split at form feeds and may end with an empty part, so the last page is
        // taken by the expected count and not as the last element.
        QVERIFY(pageTexts[pages - 1].contains(QStringLiteral("Item 40")));
        // Every data row expects at least two pages, so this index is not negative.
        QVERIFY(!pageTexts[pages - 2].contains(QStringLiteral("Item 40")));
    }

    void stretchingTextIsPrintedWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");  // of its column, mm
        QTest::addColumn<int>("pages");  // at least
        QStringList words;
        // Words with spaces between them, so the wrapping has places to break.
        for (int i = 0; i < 40; ++i)
            words << QStringLiteral("WORD%1").arg(i);
        QString serials;
        // 600 numbers of 13 characters, commas included, make 7800 characters, which is what
        // pushes one row past a page.
        for (int i = 0; i < 600; ++i)
            serials += QStringLiteral("SN%1,").arg(i, 10, 10, QLatin1Char('0'));
        QTest::newRow("a long name wraps within a narrow column") << words.join(u' ') << 40.0 << 1;
        // 150 letters without a space: the line has to be broken inside the word, and no letter
        // may be lost.
        QTest::newRow("a word wider than its column is cut") << QString(150, QLatin1Char('X')) << 30.0 << 1;
        QTest::newRow("its own line breaks are kept") << QStringLiteral("FIRST LINE\nSECOND LINE") << 100.0 << 1;
        QTest::newRow("600 serial numbers continue page after page") << serials << 100.0 << 2;
    }

    // A stretching item never cuts its text: the row grows, and a row taller
    // than a page goes on over the next pages; what follows prints after it.
    void stretchingTextIsPrintedWhole()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(int, pages);
        addLine("Drinks", QStringLiteral("first"), QString(), 1, 1);
        addLine("Drinks", QStringLiteral("second"), QString(), 1, 1);
        openLines();
        Report r;
        r.data = lines_.get();
        // A column header prints on every page, which lets the last loop check that pages holding
        // just a part of the long row get one too.
        r.columnHeader = {6, {rpt::text({0, 0, 60, 6}, QStringLiteral("HEADING"))}};
        ReportItem rule = rpt::line({0, 5}, {190, 5}, 0.1);
        rule.atBottom = true;
        r.detail = {5,
                    {rpt::stretch(rpt::expr({0, 0, width, 5},
                                            [text](const RenderContext& c) {
                                                return QVariant(c.lineNo() == 1 ? text : QStringLiteral("NEXT ROW"));
                                            },
                                            {.size = 8})),
                     rule}};
        r.summary = {6, {rpt::text({0, 0, 60, 6}, QStringLiteral("THE END"))}};
        const QString pdf = dir_.filePath(QStringLiteral("stretch.pdf"));
        savePdf(r, pdf);
        // Counts with a renderer of its own after saving, and the file must have the same number
        // of pages. The data row gives a lower bound because the exact number depends on the
        // fonts.
        const int count = ReportRenderer(r).pageCount();
        QVERIFY2(count >= pages, qPrintable(QString::number(count)));

        const QString all = pdfText(pdf);
        const QStringList pageTexts = all.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pageTexts.size(), count);
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        QString squeezed = all;
        // Headings are taken out first because their number varies with the pages. Then white
        // space goes from both sides, since wrapping adds line breaks. What is left must match
        // letter for letter, so lost, repeated or reordered text fails.
        squeezed.remove(QStringLiteral("HEADING")).remove(blanks);
        QString expected = text + QStringLiteral("NEXT ROW") + QStringLiteral("THE END");
        expected.remove(blanks);
        QCOMPARE(squeezed, expected);
        // Wrapped, not run past the column: no printed line holds the whole text.
        if (text.size() > 100)
            for (const QString& line : all.split(QLatin1Char('\n')))
                QVERIFY(line.trimmed().size() < text.size());
        // The column captions head every page the row runs over.
        for (const QString& page : pageTexts)
            QVERIFY(page.contains(QStringLiteral("HEADING")));
    }

    // Rows side by side: two to a line, in reading order, the line counting as one.
    void detailInColumns()
    {
        for (int i = 1; i <= 5; ++i)
            addLine("Drinks", QStringLiteral("ROW%1").arg(i), QString(), i, 1);
        openLines();
        Report r;
        r.data = lines_.get();
        // Five rows at two to a line make three lines, the last one half filled.
        r.detailColumns = 2;
        r.detail = {10, {rpt::field({0, 0, 60, 10}, QStringLiteral("Item_Name"))}};
        r.summary = {6, {rpt::text({0, 0, 60, 6}, QStringLiteral("THE END"))}};
        const QString pdf = dir_.filePath(QStringLiteral("columns.pdf"));
        savePdf(r, pdf);
        QStringList lines;
        // simplified turns the gap between the two columns into a single space, so the expected
        // lines do not depend on the exact spacing.
        for (const QString& l : pdfText(pdf).split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty())
                lines << l.simplified();
        QCOMPARE(lines, (QStringList{"ROW1 ROW2", "ROW3 ROW4", "ROW5", "THE END"}));
    }

    // A band that starts a page of its own: after the rows, on the next page.
    void bandOnAPageOfItsOwn()
    {
        addLine("Drinks", QStringLiteral("ONLY ROW"), QString(), 1, 1);
        openLines();
        Report r;
        r.data = lines_.get();
        r.detail = {6, {rpt::field({0, 0, 60, 6}, QStringLiteral("Item_Name"))}};
        r.summary = {6, {rpt::text({0, 0, 60, 6}, QStringLiteral("LAST PAGE"))}};
        // The 6 mm band would easily fit under the one row, so it is this flag alone that makes
        // the second page.
        r.summary.newPage = true;
        const QString pdf = dir_.filePath(QStringLiteral("newpage.pdf"));
        savePdf(r, pdf);
        const QStringList pageTexts = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pageTexts.size(), 2);
        QVERIFY(pageTexts[0].contains(QStringLiteral("ONLY ROW")));
        QVERIFY(pageTexts[1].contains(QStringLiteral("LAST PAGE")));
    }

    // Arabic comes out of the PDF in reading order, not reversed or shaped apart.
    void arabicTextIsInLogicalOrder()
    {
        // No rows were added: a report on an empty dataset still prints its title band.
        openLines();
        Report r;
        r.data = lines_.get();
        r.paper = PaperSize::A5;
        // The second text mixes Arabic with digits, which run left to right inside it and must
        // keep their place after the words.
        r.titleBand = {20,
                       {rpt::text({0, 0, 128, 10}, QStringLiteral("فاتورة مبيعات")),
                        rpt::text({0, 10, 128, 10}, QStringLiteral("رقم الفاتورة 1024"))}};
        const QString pdf = dir_.filePath(QStringLiteral("arabic.pdf"));
        savePdf(r, pdf);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("فاتورة مبيعات")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("رقم الفاتورة 1024")), qPrintable(text));
    }

    void barcodeHasBars_data()
    {
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QString>("data");
        QTest::newRow("code128") << BARCODE_CODE128 << "INV1024";
        // Twelve digits: the thirteenth, the check digit, is worked out by the encoder.
        QTest::newRow("ean13") << BARCODE_EANX << "628123456789";
        QTest::newRow("code39") << BARCODE_CODE39 << "ITEM-42";
    }

    void barcodeHasBars()
    {
        QFETCH(int, symbology);
        QFETCH(QString, data);
        const Barcode b = Barcode::encode(data, symbology);
        QVERIFY2(b.isValid(), qPrintable(b.error()));
        const QImage img = b.toImage(QSize(600, 200));
        QVERIFY(!img.isNull());
        // Count dark bars across a line through the bars' middle.
        int bars = 0;
        bool inBar = false;
        // Walks one pixel row from left to right. A bar is counted where light turns to dark, so
        // its width in pixels does not matter.
        for (int x = 0; x < img.width(); ++x) {
            const bool dark = qGray(img.pixel(x, 60)) < 100;
            bars += dark && !inBar;
            inBar = dark;
        }
        // A low bound that tells a real symbol from a blank or solid image: an EAN-13 symbol has
        // 30 bars, two for each of its 12 encoded digits and six in the guards.
        QVERIFY2(bars >= 15, qPrintable(QString::number(bars)));
    }

    void barcodeRefusesBadData()
    {
        // Letters have no place in an EAN code. encode does not throw for this: it returns a
        // barcode that is not valid and carries the reason.
        const Barcode b = Barcode::encode(QStringLiteral("12AB"), BARCODE_EANX);
        QVERIFY(!b.isValid());
        QVERIFY(!b.error().isEmpty());
    }

    // The detail rows as the preview exports them: captions from the column header.
    void exportsDetailRows()
    {
        addLine("Drinks", "Fresh milk 2L", "628100001", 2, 6.5);
        addLine("Drinks", "حليب طازج", "628100002", 1.5, 4.25);
        // The comma and the quotes make the CSV writer quote and escape this name, and the Arabic
        // row above tests the encoding. The total, 3 * 1234.125 = 3702.375, is a tie at two
        // decimals.
        addLine("Grocery", "Rice, \"Basmati\" 5kg", "628100003", 3, 1234.125);
        openLines();
        const Report report = salesByCategory();

        const QString csv = dir_.filePath(QStringLiteral("sales.csv"));
        saveCsv(report, csv);
        compareGolden(STORVANE_GOLDEN_DIR, QStringLiteral("sales.csv"), readAll(csv));

        const QString xlsx = dir_.filePath(QStringLiteral("sales.xlsx"));
        saveXlsx(report, xlsx);
        // Reads the workbook with a separate library. repr tells a number from a text that looks
        // like one, and the number format is printed beside the value, so the golden file pins
        // down both.
        const QString cells = runProgram(python(), {QStringLiteral("-c"), QStringLiteral(
            "import sys, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
            "print('rows', ws.max_row, 'columns', ws.max_column)\n"
            "for row in ws.iter_rows():\n"
            "    print(' | '.join('' if c.value is None else repr(c.value) + ' ' + c.number_format for c in row))\n"), xlsx});
        compareGolden(STORVANE_GOLDEN_DIR, QStringLiteral("sales.xlsx.txt"), cells.toUtf8());
    }

    // A running value (a balance) is exported as printed: from the sums so far.
    void exportsRunningSums()
    {
        addLine("Drinks", "Milk", "1", 2, 1);
        addLine("Drinks", "Tea", "2", 1.5, 1);
        addLine("Grocery", "Rice", "3", 3, 1);
        openLines();
        Report r;
        r.data = lines_.get();
        r.detail = {6,
                    {rpt::field({0, 0, 40, 6}, QStringLiteral("Qty")),
                     rpt::expr({40, 0, 40, 6}, [](const RenderContext& c) { return c.sum(QStringLiteral("Qty")); })}};
        r.summary = {6, {rpt::sum({0, 0, 40, 6}, QStringLiteral("Qty"))}};
        QList<double> running;
        // The second item of a row is the running sum. It already includes the row it stands on:
        // 2, then 2 + 1.5, then 3.5 + 3. Reading the finished total instead would give 6.5 three
        // times.
        for (const QVariantList& row : ReportTable::fromReport(r).rows)
            running << row.value(1).toDouble();
        QCOMPARE(running, (QList<double>{2, 3.5, 6.5}));
    }

    // A column worked out per row (an amount with VAT) is totalled as it
    // prints, in each group, under "Total" and in the workbook alike; so is
    // one that names no field.
    void computedColumnsAreTotalled()
    {
        // The totals are 20, 4 and 6. With VAT they become 25, 5 and 7.5, so Drinks comes to 30,
        // Grocery to 7.5 and the report to 37.5.
        addLine("Drinks", "Milk", "1", 2, 10);
        addLine("Drinks", "Tea", "2", 1, 4);
        addLine("Grocery", "Rice", "3", 3, 2);
        openLines();
        const ReportValue withVat = [](const RenderContext& c) { return c.field(QStringLiteral("Total")).toDouble() * 1.25; };
        const ReportValue twice = [](const RenderContext& c) { return c.field(QStringLiteral("Qty")).toDouble() * 2; };
        // WithVat is not a column of the table: the name lets sums find the worked-out value. The
        // last column has no name at all and must still be totalled. The true marks the columns to
        // total.
        ReportDescription d{.title = QStringLiteral("Sales"),
                            .columns = {{QStringLiteral("Item"), QStringLiteral("Item_Name")},
                                        {QStringLiteral("Qty"), QStringLiteral("Qty"), QStringLiteral("0.00"), true, 25},
                                        {QStringLiteral("With VAT"), QStringLiteral("WithVat"), QStringLiteral("0.00"), true, 30, withVat},
                                        {QStringLiteral("Twice"), {}, QStringLiteral("0.00"), true, 25, twice}},
                            .groups = {{.field = QStringLiteral("Category"),
                                        .footing = [](const RenderContext& c) {
                                            return QVariant(QStringLiteral("Total for ") + c.field(QStringLiteral("Category")).toString());
                                        }}}};
        const ReportPeriod period{QDate(2026, 3, 1), QDate(2026, 3, 31)};

        const QString pdf = dir_.filePath(QStringLiteral("computed.pdf"));
        savePdf(describedReport(d, *lines_, {}, period), pdf);
        // The lines are matched whole, so a group line must hold its caption and three sums in
        // column order, and nothing else.
        const QStringList lines = pdfLines(pdf);
        for (const char* expected : {"Total for Drinks 3.00 30.00 6.00", "Total for Grocery 3.00 7.50 6.00",
                                     "Total 6.00 37.50 12.00"})
            QVERIFY2(lines.contains(QLatin1String(expected)), qPrintable(lines.join(QLatin1Char('\n'))));

        const SheetLayout sheet = describedSheet(d, *lines_, {}, period, QStringLiteral("Sales"));
        QCOMPARE(sheet.footer.size(), 1);
        // The first two cells are skipped, leaving the sums of quantity, VAT column and doubled
        // quantity. They are compared as numbers, not as formatted text.
        QCOMPARE(sheet.footer[0].mid(2), (QVariantList{6.0, 37.5, 12.0}));
        // The report's sums read by a running value see the worked-out column too.
        Report r = describedReport(d, *lines_, {}, period);
        // Added last and at x 500, far right of the other columns, so it is the last cell of an
        // exported row and can be read with last().
        r.detail.items.push_back(rpt::expr({500, 0, 1, 1}, [](const RenderContext& c) { return c.sum(QStringLiteral("WithVat")); }));
        QList<double> running;
        for (const QVariantList& row : ReportTable::fromReport(r).rows)
            running << row.last().toDouble();
        // Read in a detail row, the sum goes on across the change of category: 25 + 5 = 30, then
        // 30 + 7.5 = 37.5.
        QCOMPARE(running, (QList<double>{25, 30, 37.5}));
    }

    // Exports carry the shop's figures: readable by their owner only, as the
    // databases and backups are, whatever the umask and the file replaced.
    void exportsAreOwnerOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("replacing");
        for (const char* name : {"out.pdf", "out.xlsx", "out.csv"}) {
            // A file written over an old one could take on that file's permissions, so each format
            // is tried both ways.
            QTest::addRow("%s, new", name) << QString::fromLatin1(name) << false;
            QTest::addRow("%s, over a file readable by all", name) << QString::fromLatin1(name) << true;
        }
    }

    void exportsAreOwnerOnly()
    {
        QFETCH(QString, name);
        QFETCH(bool, replacing);
        addLine("Drinks", "Fresh milk 2L", "628100001", 2, 6.5);
        openLines();
        // With this umask a plainly created file would be readable by group and others, so the
        // test does not depend on a strict umask in the environment.
        const mode_t before = ::umask(022);
        const QString path = dir_.filePath(name);
        // The folder is shared between data rows, and the previous row may have left a file under
        // this name.
        QFile::remove(path);
        if (replacing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // Set by hand, so the old file is surely readable by all before it is replaced.
            QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                       | QFileDevice::ReadOther));
        }
        // The three save functions must share one signature, since a single function pointer has
        // to hold whichever is chosen.
        const auto save = name.endsWith(u"pdf") ? savePdf : name.endsWith(u"xlsx") ? saveXlsx : saveCsv;
        save(salesByCategory(), path);
        ::umask(before);
        QVERIFY(QFileInfo(path).size() > 0);
        // Qt also reports what the current user may do, as ReadUser and WriteUser. Those bits are
        // masked out, so the comparison is with the owner's rights alone, and a group or other bit
        // fails it.
        QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // A writer that fails part-way leaves the old file whole and no stray file.
    void failedWriteKeepsOldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("pdf") << "out.pdf";
        QTest::newRow("xlsx") << "out.xlsx";
        QTest::newRow("csv") << "out.csv";
    }

    void failedWriteKeepsOldFile()
    {
        QFETCH(QString, name);
        addLine("Drinks", "Fresh milk 2L", "628100001", 2, 6.5);
        openLines();
        Report report = salesByCategory();
        // The field is looked up when a detail row is read, so the error comes after the export
        // has begun.
        report.detail.items.push_back(rpt::field({0, 0, 10, 6}, QStringLiteral("No_Such_Field")));

        // A folder of its own, because the listing below must hold nothing but this one file.
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old content");
        }
        const auto save = name.endsWith(u"pdf") ? savePdf : name.endsWith(u"xlsx") ? saveXlsx : saveCsv;
        // The database error has to reach the caller as it is, not be swallowed or turned into
        // another type by the writer.
        QVERIFY_THROWS_EXCEPTION(DbError, save(report, path));
        QCOMPARE(readAll(path), QByteArray("old content"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
        // The dataset is back on its first row, counted from 0, although the export broke off
        // while reading.
        QCOMPARE(lines_->recNo(), 0);
    }

    void previewShowsEveryPageAndOffersExports()
    {
        fillShop();
        openLines();
        // createPreview hands over a plain pointer, and the unique_ptr deletes the dialog at the
        // end of the test.
        std::unique_ptr<QPrintPreviewDialog> dialog(createPreview(salesByCategory()));
        auto* view = dialog->findChild<QPrintPreviewWidget*>();
        QVERIFY(view);
        // The dialog is never shown, so the pages have to be generated by an explicit call before
        // they can be counted.
        view->updatePreview();
        QCOMPARE(view->pageCount(), 2);
        // The actions are found by object name, so renaming one breaks this test even if its
        // visible text stays the same.
        for (const char* name : {"ExportPdf", "ExportExcel", "ExportCsv"})
            QVERIFY2(dialog->findChild<QAction*>(QLatin1String(name)), name);
    }

    // Logic prints through the windows the program installed; without them
    // it is told so instead of reaching for a printer.
    void printingGoesThroughTheInstalledWindows()
    {
        // Stands in for the real windows and writes down each call, so the test needs neither a
        // screen dialog nor a printer. It reads just the title, which is why the report can do
        // without data.
        struct Recorder : ReportWindows {
            QStringList log;
            void preview(const Report& r, QWidget*) override { log << QStringLiteral("preview ") + r.title; }
            void print(const Report& r, const QString& printer) override
            {
                log << QStringLiteral("print %1 on %2").arg(r.title, printer);
            }
        };
        Report report;
        report.title = QStringLiteral("Sales");

        // Clears whatever was installed before, so both calls below must throw.
        ReportWindows::install(nullptr);
        QVERIFY_THROWS_EXCEPTION(ReportError, previewReport(report));
        QVERIFY_THROWS_EXCEPTION(ReportError, printReport(report, QStringLiteral("P1")));

        Recorder windows;
        ReportWindows::install(&windows);
        previewReport(report);
        printReport(report, QStringLiteral("P1"));
        // The recorder lives on the stack. It has to be taken out again before the method ends, or
        // the installed pointer would outlive it.
        ReportWindows::install(nullptr);
        QCOMPARE(windows.log, (QStringList{QStringLiteral("preview Sales"), QStringLiteral("print Sales on P1")}));
    }
};

// The preview dialog is a widget, so the tests need a full application object, which this macro
// creates.
QTEST_MAIN(TestReporting)
#include "tst_reporting.moc"
