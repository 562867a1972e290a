#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The first sheet of an old-format Excel workbook (.xls), read whole: the
// header texts of its first row and the rows below it. Numbers come back as
// doubles (whole numbers as integers), texts as strings, empty cells as null.
struct XlsSheet {
    QString name;
    QStringList headers;
    QList<QVariantList> rows;
    // The sheet's own number (1-based, the header being 1) of each row: rows
    // with every cell empty are left out of `rows`, so numbers may jump.
    QList<int> rowNumbers;

    // The column whose header is this text (any letter case), or -1.
    int column(const QString& header) const;
};

// Returns false and the reason in *error when the file cannot be read.
bool readFirstXlsSheet(const QString& path, XlsSheet& sheet, QString* error);
