#pragma once

#include "report.h"

#include <QPageLayout>

class QPagedPaintDevice;
class QPainter;

// A name whose sum the report's items show (lower case): a field of the
// rows, or a value the report works out per row (Report::computed).
struct SummedField {
    QString name;
    ReportValue computed;  // null for a field

    // What the current row adds to the sum.
    double of(const RenderContext& ctx) const;
};

// The sums a report's items show, added up row by row wherever the
// report's rows are laid out (on paper, in exports).
std::vector<SummedField> summedFields(const Report& r);

// Lays a report out on pages and paints it on a printer, a PDF writer or any
// other paged device. The pages are laid out once without painting first, so
// that "Page n of m" knows m and roll paper knows its length.
class ReportRenderer {
public:
    explicit ReportRenderer(const Report& report) : report_(report) {}

    int pageCount();
    // The paper with no margins of its own (the report keeps its margins);
    // roll paper as long as the content.
    QPageLayout pageLayout();
    // Sets the device's page layout and paints every page.
    void render(QPagedPaintDevice* device);

private:
    struct Pass;
    void run(Pass& pass);
    void layout();
    struct Grown;
    void place(Pass& pass, const Band& band, const QHash<QString, double>* sums);
    void placeDetail(Pass& pass);
    Grown measure(const Pass& pass, const Band& band) const;
    void breakPage(Pass& pass);
    void startPage(Pass& pass);
    void endPage(Pass& pass);
    void paintBand(Pass& pass, const Band& band, double top);
    void paintSlice(Pass& pass, const Band& band, const Grown& grown, double from, double to, double top);
    void paintItem(Pass& pass, const ReportItem& item, const QRectF& mm, const QString* text = nullptr);
    void paintLine(Pass& pass, const ReportItem& item, const QString& line, const QRectF& mm);

    const Report& report_;
    bool laidOut_ = false;
    int pages_ = 0;
    double contentHeight_ = 0;  // roll paper: everything from the top margin to the last band
};
