/*
 * Reads finished PDF and workbook files back through outside programs, so that tests can check
 * what was really written. PDFs go through pdftotext and pdfinfo, workbooks through short Python
 * scripts using openpyxl that print their cells as JSON. Failures are met in two ways:
 * runProgram() only warns and returns what output there is, while readCells() and pdfLines() fail
 * the running test and return an empty list.
 */
#include "readback.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <cmath>

QString runProgram(const QString& program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Makes a Python child write UTF-8 whatever the locale, as the output is decoded as UTF-8
    // below.
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString python()
{
    // The system's Python is taken before any other on the PATH; the bare name is the fallback and
    // is looked up there.
    const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStringLiteral("python3") : system;
}

QString pdfText(const QString& pdf)
{
    QString text = runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    // Form KC turns Arabic presentation forms back into plain letters, for example the ligature
    // U+FEFB into U+0644 U+0627, so that expected text can be written normally. The direction
    // marks survive that step and are removed separately.
    return text.normalized(QString::NormalizationForm_KC).remove(marks);
}

QList<QSizeF> pdfPageSizesMm(const QString& pdf)
{
    // Given a page range, pdfinfo prints one numbered size line per page, which is the form the
    // pattern expects.
    const QString info = runProgram(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                                QStringLiteral("9999"), pdf});
    static const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
    QList<QSizeF> sizes;
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        // A point is 1/72 inch: 595.276 x 841.89 pts becomes about 210 x 297 mm.
        sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) * (25.4 / 72);
    }
    return sizes;
}

bool samePaper(const QSizeF& page, const QSizeF& paperMm)
{
    // One point, about 0.353 mm, is allowed on each side: 210.3 passes for 210, 210.4 does not.
    // Width and height are not swapped, so a landscape page doesn't match portrait paper.
    const double point = 25.4 / 72;
    return std::abs(page.width() - paperMm.width()) <= point && std::abs(page.height() - paperMm.height()) <= point;
}

namespace {

const char* reader = R"(import json, sys, openpyxl
def text(v):
    if v is None:
        return ''
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    return str(v)
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps([[text(v) for v in row] for row in ws.iter_rows(values_only=True)]))
)";

// Each value carries its kind, so the number 12 gives "n:12" and the text 12 gives "s:12". bool is
// tested before int because Python counts True as an int. The sheet's title comes first as a row
// of its own, which shifts the cell rows by one.
const char* typedReader = R"(import json, sys, datetime, openpyxl
def text(v):
    if v is None:
        return ''
    if isinstance(v, bool):
        return 'b:' + str(v)
    if isinstance(v, (int, float)):
        return 'n:' + (str(int(v)) if float(v).is_integer() else str(v))
    if isinstance(v, datetime.datetime):
        return 'd:' + v.strftime('%Y-%m-%d %H:%M:%S')
    return 's:' + str(v)
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps([[ws.title]] + [[text(v) for v in row] for row in ws.iter_rows(values_only=True)]))
)";

QList<QStringList> readCells(const char* script, const QString& path)
{
    QProcess py;
    py.start(python(), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    if (!py.waitForFinished(60000) || py.exitCode() != 0) {
        // qFail() records the failure but doesn't leave the function, so the return is needed and
        // the calling test runs on with an empty list.
        QTest::qFail(py.readAllStandardError().constData(), __FILE__, __LINE__);
        return {};
    }
    QList<QStringList> rows;
    for (const QJsonValue& r : QJsonDocument::fromJson(py.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& v : r.toArray())
            cells << v.toString();
        rows << cells;
    }
    return rows;
}

} // namespace

QList<QStringList> workbookCells(const QString& path)
{
    return readCells(reader, path);
}

QList<QStringList> workbookTypedCells(const QString& path)
{
    return readCells(typedReader, path);
}

QStringList pdfLines(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        QTest::qFail(p.readAllStandardError().constData(), __FILE__, __LINE__);
        return {};
    }
    QStringList lines;
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // Collapses the runs of spaces that -layout puts between columns, so a line can be
        // compared whatever its spacing. Unlike in pdfText(), letter forms and direction marks
        // stay as they are.
        const QString simple = l.simplified();
        if (!simple.isEmpty())
            lines << simple;
    }
    return lines;
}

void compareGolden(const QString& dir, const QString& name, const QByteArray& actual)
{
    QFile f(QDir(dir).filePath(name));
    if (qEnvironmentVariable("STORVANE_UPDATE_GOLDEN") == u"1") {
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(actual);
        return;
    }
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    const QByteArray golden = f.readAll();
    // The text comparison comes first for a readable message. The bytes are compared as well,
    // since different invalid UTF-8 bytes can decode to the same replacement character.
    QCOMPARE(QString::fromUtf8(actual), QString::fromUtf8(golden));
    QCOMPARE(actual, golden);
}

void compareGolden(const QString& dir, const QString& name, const QString& actual)
{
    compareGolden(dir, name, actual.toUtf8());
}
