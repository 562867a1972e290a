/*
 * Builds the data the report tests share and turns finished reports back into plain text that can
 * be compared. ReportFixture fills a database with the company, items and parties, and pick() sets
 * the current row of a list. The ReportShop functions make requests and document lines from the
 * same items, then read a report back from its PDF, its table or a workbook.
 */
#include "reportfixture.h"

#include "datamodule.h"
#include "format.h"
#include "output.h"
#include "readback.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString categoryName(int category)
{
    return category == 1 ? "Cat One" : "Cat Two";
}

QString makerName(int maker)
{
    return maker == 1 ? "Maker One" : "Maker Two";
}

} // namespace

namespace ReportShop {

QDateTime at(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

ReportRequest ask(int kind, std::vector<bool> options, const ReportPeriod& period)
{
    ReportRequest r;
    r.period = period;
    r.kind = kind;
    r.options = std::move(options);
    return r;
}

// The line names an item "A1 item" where addItems() stocks it as "A1 name", so a report shows
// which of the two it took the name from.
QVariantMap lineColumns(const Item& item)
{
    return {{"barcode", item.code},
            {"Sub_Catagory_id", item.number},
            {"Sub_Catagory_Name", QString(item.code) + " item"},
            {"Main_Catagory_id", item.category},
            {"Main_Catagory_Name", categoryName(item.category)},
            {"menufacturer_id", item.maker},
            {"menufacturer_name", makerName(item.maker)}};
}

QStringList printedLines(const Report& report)
{
    // The folder is deleted on return, so the lines are read out before that.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    savePdf(report, pdf);
    QStringList lines = pdfLines(pdf);
    lines.replaceInStrings(QString(QChar(0xFB01)), "fi");  // the font's "fi" ligature
    // Drops a line in which a date stands right before the word, as in "31/03/2026 Page"; other
    // dates stay and are compared.
    lines.removeIf([](const QString& l) { return l.contains(QRegularExpression("\\d\\d/\\d\\d/\\d{4} Page")); });
    return lines;
}

void comparePrinted(const Report& report, const QString& golden)
{
    compareGolden(STORVANE_REPORTS_GOLDEN_DIR, golden, printedLines(report).join('\n') + '\n');
}

QList<QStringList> printedRows(const Report& report)
{
    const ReportTable t = ReportTable::fromReport(report);
    QList<QStringList> out;
    for (const QVariantList& row : t.rows) {
        QStringList cells;
        for (int i = 0; i < row.size(); ++i)
            cells << formatValue(row[i], t.masks.value(i));
        out << cells;
    }
    return out;
}

QList<QStringList> sheetCells(const QString& path)
{
    QList<QStringList> rows = workbookTypedCells(path);
    // Only the end of a row is trimmed: blanks between filled cells keep their place, and a wholly
    // blank row becomes an empty list.
    for (QStringList& r : rows)
        while (!r.isEmpty() && r.last().isEmpty())
            r.removeLast();
    return rows;
}

} // namespace ReportShop

ReportFixture::ReportFixture(const QString& backend) : CoreFixture(backend)
{
    setCompany({{"Compnayname", "Harbour Trading"}, {"address1", "12 Quay Street"}, {"TrnNumber", "100999888"}});
}

void ReportFixture::addItems()
{
    // The same numbers serve makers and categories, matching the maker and category of each Item.
    for (const int n : {1, 2}) {
        insertRow("Menufacturer", {{"id", n}, {"menufacturername", makerName(n)}});
        insertRow("Main_Catagory", {{"Main_Catagory_Id", n}, {"Name_Arabic", categoryName(n)}});
    }
    using namespace ReportShop;
    for (const Item& i : {A1, B2, C3})
        insertRow("Stock", {{"Barcode", i.code}, {"Sub_Catagory_id", i.number}, {"Arabic_Name", QString(i.code) + " name"}});
}

void ReportFixture::addParty(int id, int accountNo, const QString& name)
{
    insertRow("AccountsList", {{"Id", id}, {"AccNo", accountNo}, {"AccountName", name}});
}

void ReportFixture::pick(ReportPick which, const QVariant& key)
{
    const PickSource src = pickSource(which);
    Dataset* list = dm().dataset(src.list);
    // Reopened without its filter, so that a filter left by an earlier use can't hide the wanted
    // row.
    list->close();
    list->setFiltered(false);
    list->open();
    // A failed check marks the test as failed but returns only from here; the caller runs on.
    QVERIFY(list->locate(src.key, key));
}

