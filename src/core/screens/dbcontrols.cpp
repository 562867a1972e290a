/*
 * Ties Qt widgets to a dataset in both directions. A bound box is refreshed from the current row
 * when the dataset signals a reset, a move or a row change, and the user's input puts the row into
 * edit before the field is set. Grids keep their selected row and the dataset's cursor equal in a
 * similar way. The handlers hold plain dataset pointers, so a dataset must outlive the widgets
 * bound to it.
 */
#include "screens/dbcontrols.h"

#include "dataset.h"
#include "datasetmodel.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

namespace {

QString shown(const Field& f)
{
    if (f.isNull())
        return {};
    // Fifteen significant digits hide binary rounding, so a stored 0.1 + 0.2 shows as 0.3.
    if (f.type() == FieldType::Float)
        return QString::number(f.asDouble(), 'g', 15);
    return f.asString();
}

template <class Box, class Read, class Write>
void bind(Box* box, Dataset* ds, const QString& name, Read read, Write write)
{
    QPointer<Box> guard(box);
    auto refresh = [guard, ds, name, read] {
        if (!guard)
            return;
        // With no row to show, read gets a null field and empties or unchecks its box.
        const bool live = ds->isActive() && !ds->isEmpty();
        read(guard.data(), live ? &ds->field(name) : nullptr);
    };
    QObject::connect(ds, &Dataset::reset, box, refresh);
    QObject::connect(ds, &Dataset::currentChanged, box, refresh);
    QObject::connect(ds, &Dataset::rowChanged, box, refresh);
    write(box, ds, name);
    refresh();
}

void startEdit(Dataset* ds)
{
    // A row already in edit or insert is left alone, so later keystrokes do not call edit() again.
    if (ds->state() == DatasetState::Browse && !ds->isEmpty())
        ds->edit();
}

} // namespace

void bindField(QLineEdit* box, Dataset* dataset, const QString& field)
{
    bind(
        box, dataset, field,
        [](QLineEdit* b, Field* f) {
            const QString text = f ? shown(*f) : QString();
            // A focused box is not rewritten: typing "1." stores 1, and putting that back would
            // remove the dot while the user is still typing.
            if (b->text() != text && !b->hasFocus())
                b->setText(text);
        },
        [](QLineEdit* b, Dataset* ds, const QString& name) {
            // textEdited fires for user input only, so the setText calls made on refresh do not
            // write back to the field.
            QObject::connect(b, &QLineEdit::textEdited, b, [ds, name](const QString& text) {
                if (!ds->isActive() || ds->isEmpty())
                    return;
                startEdit(ds);
                Field& f = ds->field(name);
                if (f.type() == FieldType::Float || f.type() == FieldType::Integer)
                    f.setValue(text.isEmpty() ? QVariant() : QVariant(text.toDouble()));
                else
                    f.setValue(text);
            });
            // Shows the stored value again once the user leaves the box.
            QObject::connect(b, &QLineEdit::editingFinished, b, [b, ds, name] {
                if (ds->isActive() && !ds->isEmpty())
                    b->setText(shown(ds->field(name)));
            });
        });
}

void bindField(QCheckBox* box, Dataset* dataset, const QString& field)
{
    bind(
        box, dataset, field,
        [](QCheckBox* b, Field* f) {
            // Without the blocker, showing another row's value would fire toggled and put that row
            // into edit.
            const QSignalBlocker quiet(b);
            b->setChecked(f && f->asBool());
        },
        [](QCheckBox* b, Dataset* ds, const QString& name) {
            QObject::connect(b, &QCheckBox::toggled, b, [ds, name](bool on) {
                if (!ds->isActive() || ds->isEmpty())
                    return;
                startEdit(ds);
                ds->field(name).setValue(on);
            });
        });
}

// The view needs its model beforehand: setModel() creates the selection model connected below, and
// a later setModel() would leave that connection on the old one.
void followCursor(QTableView* view, Dataset* dataset)
{
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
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
                         // Equal row numbers end the echo between grid and dataset, and during an
                         // insert the grid's selection does not move the dataset off its new row.
                         if (now.isValid() && dataset->isActive() && now.row() < dataset->recordCount()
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
    for (int c = 0; c < model->columns().size(); ++c)
        if (model->columns()[c].width > 0)
            view->setColumnWidth(c, model->columns()[c].width);
}
