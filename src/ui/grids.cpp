/*
 * Sets up table views over a dataset, formats their cells and turns a grid into a printable
 * report. A grid gets its model first, then the two-way link between its current row and the
 * dataset's cursor, then its delegate and column widths. Both directions of that link compare rows
 * before moving anything, so a change does not echo back and forth. The last functions end an open
 * cell editor through the grid's delegate, with or without keeping its text.
 */
#include "ui/grids.h"

#include "dataset.h"
#include "format.h"
#include "ui/fieldinput.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

QVariant PaintedModel::data(const QModelIndex& index, int role) const
{
    // An invalid colour, or no painter, leaves the background to the base model.
    if (role == Qt::BackgroundRole && painter_ && index.isValid()) {
        const QColor c = painter_(index.row());
        if (c.isValid())
            return c;
    }
    return DatasetModel::data(index, role);
}

// The view must already have its model: the selection model connected to below comes with it, and
// a later setModel() would bring a new one this link does not hear.
void followCursor(QTableView* view, Dataset* dataset)
{
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    // Keeps the column the user is in; with no current cell the first column is taken.
    auto select = [view, dataset] {
        const int row = dataset->recNo();
        if (row >= 0 && view->model() && row < view->model()->rowCount()) {
            const QModelIndex current = view->currentIndex();
            if (current.row() != row)
                view->setCurrentIndex(view->model()->index(row, current.isValid() ? current.column() : 0));
        }
    };
    QObject::connect(dataset, &Dataset::currentChanged, view, select);
    QObject::connect(dataset, &Dataset::reset, view, select);
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [dataset](const QModelIndex& now) {
                         // During an insert the grid's moves do not reach the dataset. With 200
                         // rows counted so far, only rows 0 to 199 can be moved to.
                         if (now.isValid() && dataset->isActive() && now.row() < dataset->countedSoFar()
                             && dataset->recNo() != now.row() && dataset->state() != DatasetState::Insert)
                             dataset->moveTo(now.row());
                     });
    select();
}

void setUpGrid(QTableView* view, DatasetModel* model, QAbstractItemModel* shown)
{
    view->setModel(shown ? shown : model);
    followCursor(view, model->dataset());
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Grids that are typed into take in each cell what its field takes.
    view->setItemDelegate(new FieldDelegate(model, view));
    for (int c = 0; c < model->columns().size(); ++c)
        if (model->columns()[c].width > 0)
            view->setColumnWidth(c, model->columns()[c].width);
}

DatasetModel* listOf(QTableView* view, Dataset& ds, QList<DatasetModel::Column> columns, QObject* owner)
{
    auto* model = new DatasetModel(&ds, owner);
    model->setColumns(std::move(columns));
    setUpGrid(view, model);
    return model;
}

std::function<QString(const QVariant&)> masked(const char* mask)
{
    const QString m = QString::fromLatin1(mask);
    return [m](const QVariant& v) { return v.isNull() ? QString() : formatValue(v, m); };
}

QString plainNumber(const QVariant& v)
{
    // A null read as a double would be 0 and show as a number, so it is caught first.
    return v.isNull() ? QString() : formatNumber(v.toDouble(), QString());
}

std::function<QString(const QVariant&)> moneyColumn(MoneySeparators separators)
{
    return [separators](const QVariant& v) { return v.isNull() ? QString() : formatMoney(v.toDouble(), separators); };
}

Report gridReport(const QString& title, QTableView* view, DatasetModel* model)
{
    Report r;
    r.title = title;
    r.data = model->dataset();
    const double W = r.pageSizeMm().width();
    r.titleBand = {9, {rpt::text({0, 0, W, 7}, title, {.size = 12, .bold = true, .align = Qt::AlignHCenter})}};
    r.pageFooter = {6, {rpt::pageNumber({W - 50, 1, 50, 4.5}, QStringLiteral("Page %1 of %2"),
                                        {.size = 7.5, .align = Qt::AlignRight})}};
    // Columns share the page in proportion to their screen widths, each counting for at least 40
    // pixels. Both loops need the same floor, or the columns would not add up to W: widths of 100,
    // 20 and 60 count as 100, 40 and 60, so a W of 190 is split into 95, 38 and 57.
    int pixels = 0;
    for (int c = 0; c < model->columns().size(); ++c)
        if (!view->isColumnHidden(c))
            pixels += std::max(40, view->columnWidth(c));
    double x = 0;
    for (int c = 0; c < model->columns().size(); ++c) {
        if (view->isColumnHidden(c))
            continue;
        const DatasetModel::Column& col = model->columns()[c];
        const double w = W * std::max(40, view->columnWidth(c)) / std::max(1, pixels);
        r.columnHeader.items.push_back(rpt::text({x, 0, w, 5}, col.caption, {.size = 8, .bold = true}));
        // Copied, because the expression below runs after this function has returned.
        auto format = col.format;
        const QString field = col.field;
        r.detail.items.push_back(rpt::expr({x, 0.5, w - 1, 4.5},
                                           [format, field](const RenderContext& ctx) {
                                               const QVariant v = ctx.field(field);
                                               return format ? QVariant(format(v)) : v;
                                           },
                                           {.size = 8}));
        x += w;
    }
    r.columnHeader.items.push_back(rpt::line({0, 5.5}, {W, 5.5}));
    r.columnHeader.height = 6.5;
    r.detail.height = 5;
    return r;
}

namespace {

// The cell editor of the grid that `receiver` is or lies in; none when it is
// no editor of this grid.
QWidget* cellEditor(QTableView* grid, QWidget* receiver)
{
    if (receiver == grid || !grid->isAncestorOf(receiver))
        return nullptr;
    // The receiver can be a child inside the editor, so the climb goes up to the widget lying
    // directly in the viewport. From a header or a scroll bar it meets none and ends at null.
    QWidget* editor = receiver;
    while (editor && editor->parentWidget() != grid->viewport())
        editor = editor->parentWidget();
    return editor;
}

} // namespace

bool commitCellEditor(QTableView* grid, QWidget* receiver)
{
    QWidget* editor = cellEditor(grid, receiver);
    if (!editor)
        return false;
    // The view answers these delegate signals: the first writes the value to the model while the
    // editor still exists, the second lets the editor go.
    emit grid->itemDelegate()->commitData(editor);
    emit grid->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool dropCellEditor(QTableView* grid, QWidget* receiver)
{
    QWidget* editor = cellEditor(grid, receiver);
    if (!editor)
        return false;
    emit grid->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}
