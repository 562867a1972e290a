#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The standard output of a program; a failure is reported as a warning.
// Python is told to write UTF-8 whatever the locale.
QString runProgram(const QString& program, const QStringList& args);

// The Debian interpreter, which has openpyxl even when another python3 comes
// first on PATH.
QString python();

// The cells of a workbook's first sheet as text, row by row, read by openpyxl
// (a reader that is not the writer under test). Whole numbers read as "2",
// others as Python prints them ("2.5"); an empty cell as "". Fails the
// current test and returns nothing when the file cannot be read.
QList<QStringList> workbookCells(const QString& path);

// The same cells tagged with the type openpyxl reads: "n:2", "n:2.5" for
// numbers, "s:text" for texts, "d:2026-03-01 00:00:00" for dates, "" for an
// empty cell. The first row is the sheet's name.
QList<QStringList> workbookTypedCells(const QString& path);

// The text of a PDF file as pdftotext lays it out. pdftotext gives Arabic as
// its shaped letter forms wrapped in direction marks; back to plain letters,
// the text reads as it was written.
QString pdfText(const QString& pdf);

// The size of each page of a PDF as pdfinfo reads it, in millimetres.
QList<QSizeF> pdfPageSizesMm(const QString& pdf);
// Whether a page is the paper asked for: Qt writes a page's size in whole
// points, so it may be off by a point (0.35 mm).
bool samePaper(const QSizeF& page, const QSizeF& paperMm);

// A PDF's text as pdftotext lays it out, each line with its runs of blanks
// made one and empty lines left out, so a golden file does not hang on
// column positions.
QStringList pdfLines(const QString& path);

// Compares a text whole with the golden file `name` in `dir`. With
// STORVANE_UPDATE_GOLDEN=1 the text is written to the file instead, for a
// change that is meant.
void compareGolden(const QString& dir, const QString& name, const QString& actual);
// The same for a file's bytes (a CSV as written): compared as text first, so
// a difference reads as one, then byte for byte, so an encoding mark or a
// line end that the text hides still fails.
void compareGolden(const QString& dir, const QString& name, const QByteArray& actual);
