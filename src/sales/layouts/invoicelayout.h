#pragma once

#include "report.h"

#include <QByteArray>
#include <QString>
#include <vector>

class Dataset;

// What a sales invoice layout prints from. Header, company and totals are
// read from the datasets at their current rows while the report is painted,
// so they must stay on the invoice until the preview is closed.
struct InvoiceSource {
    Dataset* header = nullptr;   // Sales_Main (or its tax-free twin) on the invoice
    Dataset* company = nullptr;  // the business company row
    Dataset* lines = nullptr;    // the invoice's lines in the layout's order
    QString amountInWords;       // currency name, a blank, the words of Net_Amount
    QByteArray userSignature;    // the printing user's signature picture
    QString serials;             // "SN1,SN2," or empty
    bool printItemCode = true;   // "Print Item Code"
};

namespace invoicelayout {

// The sheet of the PDF invoice and the second letter-head invoice, in mm.
inline const QSizeF invoiceSheetMm{210, 270};

// The serial-number boxes of the summary and of the page after it.
struct SerialBoxes {
    QString summary;
    QString nextPage;  // empty: no extra page
};
// A list shorter than 200 characters prints in the summary; a longer one on
// a page of its own; without serials the summary shows the invoice footer.
SerialBoxes serialBoxes(const QString& serials, const QString& footer);

// The line's item name, with its remark on a second line when it has one.
QVariant description(const RenderContext& ctx);
// True when any line of the invoice carries a remark (its rows need two lines).
bool anyRemarks(Dataset& lines);

// One column of the line table. A column of width 0 takes the width left
// over; the item-code column is left out when the code is not printed, and
// its width goes to that column.
struct Column {
    QString caption;
    double width = 0;
    ReportValue value;
    TextStyle style = {};
    bool itemCode = false;
};

struct TableStyle {
    double headerHeight = 7;
    double rowHeight = 6;
    double size = 8.5;     // points
    bool grid = true;      // boxed captions and a rule under each row
};

// Captions into the column header band (below what it holds already) and
// the values into the detail band.
void addTable(Report& r, std::vector<Column> columns, double width, const TableStyle& style, bool printItemCode);

// A caption with its value beside it: "Invoice No." 1024.
void addPair(Band& band, double x, double y, double captionWidth, double valueWidth, const QString& caption,
             ReportValue value, const TextStyle& style = {.size = 8.5});

// The summary is kept in a footer after the last line and `page` prints on
// a page of its own after it, growing onto further pages as its text needs.
void addPageAfterSummary(Report& r, Band page);

// The text broken into lines that fit the width at that size: after commas
// and at blanks, keeping its own line breaks.
QString wrapText(const QString& text, double widthMm, double pointSize, const QString& family = QStringLiteral("DejaVu Sans"));

ReportValue headerValue(const InvoiceSource& src, const QString& field);
ReportValue companyValue(const InvoiceSource& src, const QString& field);
ReportValue fixed(const QVariant& value);

// Text styles the layouts share.
inline const TextStyle plain{.size = 8.5};
inline const TextStyle bold{.size = 8.5, .bold = true};
inline const TextStyle right{.size = 8.5, .align = Qt::AlignRight};
inline const TextStyle boldRight{.size = 8.5, .bold = true, .align = Qt::AlignRight};
inline const TextStyle centre{.size = 8.5, .align = Qt::AlignHCenter};

TextStyle masked(const QString& mask, const TextStyle& base = right);

// Money as every screen and print shows it (formatMoney): with thousands
// separators, or plain where the layout's column has none.
TextStyle moneyText(const TextStyle& base = right);
TextStyle plainMoneyText(const TextStyle& base = right);

} // namespace invoicelayout
