#pragma once

#include <QHash>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>
#include <vector>
#include <zint.h>

class Dataset;

// A report that cannot be printed or written; the text is meant for the user.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// What an item sees while it is printed: the report's current row, the page,
// the detail line and the running sums of the band's scope.
class RenderContext {
public:
    Dataset* dataset() const { return dataset_; }
    int page() const { return page_; }            // 1-based
    int pageCount() const { return pageCount_; }  // 0 while the pages are still being counted
    int lineNo() const { return lineNo_; }        // detail rows printed so far, this one included
    // Sum of a field over the rows of the band's scope: the group in a group
    // footer, the report so far anywhere else. The field must be summed by an item.
    double sum(const QString& field) const { return sums_ ? sums_->value(field.toLower()) : 0.0; }
    // The report dataset's field in the current row.
    QVariant field(const QString& name) const;

private:
    friend class ReportRenderer;
    friend struct ReportTable;
    Dataset* dataset_ = nullptr;
    int page_ = 1;
    int pageCount_ = 0;
    int lineNo_ = 0;
    const QHash<QString, double>* sums_ = nullptr;
};

// A value worked out when the item is printed: text, a number, a date, a
// picture (QImage, or image bytes from a blob) or barcode data.
using ReportValue = std::function<QVariant(const RenderContext&)>;

// How an item's text looks. Sizes in points. With no horizontal alignment,
// right-to-left text sits on the right and other text on the left.
struct TextStyle {
    double size = 9;
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = {};
    QString mask = {};    // number or date mask, see format.h
    QString family = {};  // empty: the report's font
};

struct ReportItem {
    enum class Kind { Text, Picture, Line, Box, Barcode };
    Kind kind = Kind::Text;
    QRectF rect;  // millimetres from the band's top-left; a line runs from topLeft to bottomRight
    ReportValue value;
    TextStyle style;
    double penWidth = 0.2;  // lines and boxes, millimetres
    int symbology = BARCODE_CODE128;
    QString sumField;  // a running sum of this field
    bool literal = false;  // fixed text (a caption)
    // Text wrapped within the item's width, never cut: when it needs more
    // lines than the item's height holds, its band grows, and a band grown
    // beyond the page continues on the next pages.
    bool stretch = false;
    bool atBottom = false;  // follows the band's bottom as the band grows (a rule under a row)
};

struct Band {
    double height = 0;  // millimetres; a band of height 0 is not printed; a stretching item may grow it
    std::vector<ReportItem> items;
    bool newPage = false;  // always starts on a page of its own
};

// A group starts where the field's value changes from one detail row to the next.
struct ReportGroup {
    QString field;
    Band header;
    Band footer;
};

// Roll: 72.98 mm wide, as long as its content; Custom: the report's customPaperMm.
enum class PaperSize { A4, A5, Letter, Custom, Roll };

// A band report: bands of items, the detail band printed once per row of
// `data`, first to last. The dataset's current row is kept.
struct Report {
    QString title;  // document name in the print queue, the preview and exports
    PaperSize paper = PaperSize::A4;
    QSizeF customPaperMm;  // width x height of PaperSize::Custom
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10};  // millimetres
    QString fontFamily = QStringLiteral("DejaVu Sans");
    Dataset* data = nullptr;

    Band titleBand;     // top of the first page
    Band pageHeader;    // top of every page (under the title on the first)
    Band columnHeader;  // under the page header on every page
    std::vector<ReportGroup> groups;  // outermost first
    Band detail;
    int detailColumns = 1;  // rows side by side across the page, left to right (fixed-height detail)
    Band summary;       // after the last row
    Band pageFooter;    // bottom of every page; on roll paper after the summary

    // Values worked out per row from the row's fields (an amount with VAT),
    // by name. An item summing such a name (rpt::sum) adds up the value, in
    // group and report totals and in exports alike, as it would a field.
    QHash<QString, ReportValue> computed;

    // Width and height of the printable area between the margins; roll paper
    // reports its width only.
    QSizeF pageSizeMm() const;
};

// Short ways to write the items of a layout. Rectangles are in millimetres.
namespace rpt {

ReportValue value(const QString& field);                // the report dataset's field
ReportValue value(Dataset& dataset, const QString& field);  // another dataset's field (a master row)

ReportItem text(const QRectF& r, const QString& caption, const TextStyle& s = {});
ReportItem field(const QRectF& r, const QString& field, const TextStyle& s = {});
ReportItem field(const QRectF& r, Dataset& dataset, const QString& field, const TextStyle& s = {});
ReportItem expr(const QRectF& r, ReportValue v, const TextStyle& s = {});
// "Page %1 of %2": %1 the page, %2 the number of pages.
ReportItem pageNumber(const QRectF& r, const QString& pattern, const TextStyle& s = {});
ReportItem sum(const QRectF& r, const QString& field, const TextStyle& s = {});
ReportItem lineNo(const QRectF& r, const TextStyle& s = {});  // "S/No": 1, 2, 3 ...
ReportItem picture(const QRectF& r, ReportValue v);
ReportItem picture(const QRectF& r, const QImage& image);
ReportItem line(const QPointF& from, const QPointF& to, double width = 0.2);
ReportItem box(const QRectF& r, double width = 0.2);
ReportItem barcode(const QRectF& r, ReportValue data, int symbology = BARCODE_CODE128);
// The same text item, wrapped within its width and growing its band (see ReportItem::stretch).
ReportItem stretch(ReportItem item);

} // namespace rpt

// The text broken into lines that fit `widthMm` in the style's font: after
// commas and at blanks, inside a word only when the word alone is wider,
// keeping the text's own line breaks. Measured at a fixed resolution, so the
// breaks are the same on every device.
QStringList wrapLines(const QString& text, double widthMm, const TextStyle& style, const QString& reportFont);
// Height of one line of that style, millimetres.
double lineHeightMm(const TextStyle& style, const QString& reportFont);

// Visits every row of a dataset first to last and puts the cursor back on
// the row it was on, even when fn throws. Grids are not repainted meanwhile.
void forEachRow(Dataset& ds, const std::function<void(int row)>& fn);
