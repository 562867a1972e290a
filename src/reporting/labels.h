#pragma once

#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <vector>

class QPagedPaintDevice;

// Label sheets: a page of labels in rows and columns, each label printed from
// a few named values (company, name, price, barcode ...). The sheet is
// described by a small JSON file (see resources/ItemLabel.json):
//
//   { "page":  { "width": 210, "height": 297, "margins": [l, t, r, b] },
//     "label": { "width": 63.5, "height": 38.1, "columns": 3, "rows": 7,
//                "gapX": 2.5, "gapY": 0 },
//     "symbology": "code128",
//     "fields": [ { "value": "name", "x": 2, "y": 2, "width": 59.5,
//                   "height": 5, "size": 8, "bold": true, "align": "center" },
//                 { "value": "barcode", "kind": "barcode", ... } ] }
//
// Sizes are millimetres, font sizes points. "align" is left, center or right;
// "symbology" one of code128, code39, ean13, qrcode.
struct LabelField {
    QString value;  // the name of the label's value it prints
    QRectF rect;    // within the label
    bool barcode = false;
    double size = 8;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
};

struct LabelSheet {
    double pageWidth = 210, pageHeight = 297;
    QMarginsF margins;
    double labelWidth = 0, labelHeight = 0, gapX = 0, gapY = 0;
    int columns = 1, rows = 1;
    int symbology = 0;  // zint's number
    std::vector<LabelField> fields;

    int perPage() const { return columns * rows; }

    // Throws ReportError naming the file and what is wrong with it.
    static LabelSheet load(const QString& path);
    static LabelSheet fromJson(const QByteArray& json, const QString& source);
};

// One label's values by name; a field whose value is missing prints empty.
using LabelValues = QHash<QString, QString>;

// Paints the labels in order, row by row, starting new pages as needed.
void paintLabels(QPagedPaintDevice* device, const LabelSheet& sheet, const QList<LabelValues>& labels);

// The labels as a PDF, written to a temporary name and renamed; ReportError
// when it cannot be written or a barcode cannot be encoded.
void saveLabelsPdf(const LabelSheet& sheet, const QList<LabelValues>& labels, const QString& path);
