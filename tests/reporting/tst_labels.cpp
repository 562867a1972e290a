/*
 * Loads label sheets from JSON, prints them to PDF and reads the PDF back with outside programs.
 * The shipped and the faulty definitions test loading alone. The sheet test goes the whole way:
 * values to PDF, PDF to page images, images to decoded barcodes, and the PDF's text against a
 * golden file. The last test checks that a value the symbology cannot hold stops the printing and
 * leaves no file.
 */
#include "labels.h"
#include "readback.h"
#include "report.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Label sheets from their JSON definitions: the shipped ones load, the
// barcodes printed decode back to their values, the texts stand where the
// definition puts them.
class TestLabels : public QObject {
    Q_OBJECT

private slots:
    void shippedDefinitionsLoad_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("item labels") << "ItemLabel.json";
        QTest::newRow("serial labels") << "SerialLabel.json";
    }
    void shippedDefinitionsLoad()
    {
        QFETCH(QString, file);
        // The macro has to expand to a string literal, since it is joined to "/" at compile time.
        const LabelSheet s = LabelSheet::load(QStringLiteral(STORVANE_RESOURCES_DIR "/") + file);
        QCOMPARE(s.perPage(), 24);
        QCOMPARE(int(s.fields.size()), 4);
    }

    void badDefinitions_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        // The object is left open on purpose: the rows below append their label part and the
        // closing brace.
        const QByteArray page = R"({"page": {"width": 100, "height": 50}, )";
        QTest::newRow("not JSON") << QByteArray("{ page") << "\"t.json\" is not a label file";
        QTest::newRow("no label size") << (page + R"("label": {"columns": 1, "rows": 1}})")
                                       << "\"t.json\": \"width\" must be a number above 0.";
        // Two columns of 60 mm need 120 mm on a page 100 mm wide.
        QTest::newRow("labels beyond the page")
            << (page + R"("label": {"width": 60, "height": 20, "columns": 2, "rows": 1}})")
            << "\"t.json\": the labels do not fit on the page.";
        // The labels fit this page, so the size checks pass and the symbology is what gets
        // refused.
        QTest::newRow("unknown symbology")
            << (page + R"("label": {"width": 50, "height": 20, "columns": 1, "rows": 1}, "symbology": "morse"})")
            << "\"t.json\": unknown barcode symbology \"morse\".";
    }
    void badDefinitions()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        try {
            // The second argument is the name the messages quote, so no file of that name has to
            // exist.
            LabelSheet::fromJson(json, "t.json");
            QFAIL("accepted");
        } catch (const ReportError& e) {
            // Compares the start alone, which leaves room for further detail after it.
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
    }

    // Two pages of item labels: every barcode decodes to its item's code and
    // the texts read as the golden file says.
    void sheetDecodesAndReads()
    {
        const LabelSheet sheet = LabelSheet::load(QStringLiteral(STORVANE_RESOURCES_DIR "/ItemLabel.json"));
        QList<LabelValues> labels;
        QStringList codes;
        // 26 labels at 24 to a page fill the first page and put two on the second.
        for (int i = 1; i <= 26; ++i) {
            const QString code = QString::number(1000 + i);
            codes << code;
            labels << LabelValues{{"company", "VELMORA STORES"}, {"name", QStringLiteral("ITEM %1").arg(i)},
                                  {"price", QStringLiteral("Price %1").arg(i * 1.5)}, {"barcode", code}};
        }
        QTemporaryDir dir;
        const QString pdf = dir.filePath("labels.pdf");
        // Under umask 022 a plainly created file would be 0644, so the check below passes only if
        // the writer narrows the permissions itself.
        const mode_t umaskBefore = ::umask(022);
        saveLabelsPdf(sheet, labels, pdf);
        ::umask(umaskBefore);
        // Owner-only, as every file the program writes.
        QCOMPARE(QFile::permissions(pdf) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

        runProgram("pdftoppm", {"-r", "200", "-gray", "-png", pdf, dir.filePath("page")});
        QStringList pages = QDir(dir.path()).entryList({"page*.png"}, QDir::Files, QDir::Name);
        QCOMPARE(pages.size(), 2);
        QStringList decoded;
        for (const QString& page : pages)
            decoded << runProgram("zbarimg", {"--quiet", "--raw", dir.filePath(page)}).split('\n', Qt::SkipEmptyParts);
        // The decoder's order need not be the print order. The codes run from 1001 to 1026, all
        // four digits, so sorting as text matches their numeric order.
        decoded.sort();
        QCOMPARE(decoded, codes);

        compareGolden(STORVANE_GOLDEN_DIR, "labels.txt", runProgram("pdftotext", {"-layout", pdf, "-"}));
    }

    void unencodableBarcodeWritesNothing()
    {
        LabelSheet sheet = LabelSheet::fromJson(
            R"({"page": {"width": 100, "height": 50}, "label": {"width": 50, "height": 20, "columns": 1, "rows": 1},
                "symbology": "ean13", "fields": [{"value": "barcode", "kind": "barcode", "x": 0, "y": 0, "width": 40, "height": 15}]})",
            "t.json");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("labels.pdf");
        // EAN-13 takes digits only, so encoding this value must throw.
        QVERIFY_THROWS_EXCEPTION(ReportError, saveLabelsPdf(sheet, {LabelValues{{"barcode", "NOT DIGITS"}}}, pdf));
        QVERIFY(!QFile::exists(pdf));
    }
};

QTEST_MAIN(TestLabels)

#include "tst_labels.moc"
