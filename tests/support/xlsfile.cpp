/*
 * Writes the workbook by handing the path, headers and rows as one JSON document to an inline
 * Python script on its standard input, so that no text needs quoting on a command line.
 */
#include "xlsfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

bool writeXls(const QString& path, const QStringList& headers, const QList<QVariantList>& rows, QString* error)
{
    static const char script[] = R"(
import json, sys, xlwt
d = json.load(sys.stdin)
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Sheet1")
for c, h in enumerate(d["headers"]):
    sheet.write(0, c, h)
for r, row in enumerate(d["rows"], start=1):
    for c, v in enumerate(row):
        if v is not None:
            sheet.write(r, c, v)
book.save(d["path"])
)";
    // A null variant becomes JSON null and then None, which the script skips; data rows start at 1
    // because row 0 holds the headers.
    QJsonArray jsonRows;
    for (const QVariantList& row : rows)
        jsonRows.append(QJsonArray::fromVariantList(row));
    const QJsonObject doc{{QStringLiteral("path"), path},
                          {QStringLiteral("headers"), QJsonArray::fromStringList(headers)},
                          {QStringLiteral("rows"), jsonRows}};
    QProcess p;
    // Debian's own interpreter: python3-xlwt is installed for it.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    if (!p.waitForStarted(30000)) {
        if (error)
            *error = QStringLiteral("/usr/bin/python3 does not start");
        return false;
    }
    p.write(QJsonDocument(doc).toJson(QJsonDocument::Compact));
    // json.load reads to the end of its input, so the script would hang without this close.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}
