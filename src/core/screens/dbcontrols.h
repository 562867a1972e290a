#pragma once

#include "dberror.h"
#include "prompter.h"

#include <QString>

class Dataset;
class DatasetModel;
class QAbstractItemModel;
class QCheckBox;
class QLineEdit;
class QTableView;

// Boxes that show a field of a dataset's current row and write what the user
// types into it (the row goes into edit on the first change).
void bindField(QLineEdit* box, Dataset* dataset, const QString& field);
void bindField(QCheckBox* box, Dataset* dataset, const QString& field);

// A list's look: row selection following the dataset's cursor both ways.
void followCursor(QTableView* view, Dataset* dataset);

// A read-only list over the model, following its dataset's cursor, with the
// model's column widths. `shown`, when given, is a view of the model that
// keeps its rows and columns (its own colours or alignment) and is what the
// grid displays.
void setUpGrid(QTableView* view, DatasetModel* model, QAbstractItemModel* shown = nullptr);

// Runs a window's handler; a database refusal is shown to the user and the
// window stays as it was.
template <class Fn>
void guarded(Prompter& prompter, Fn fn)
{
    try {
        fn();
    } catch (const DbError& e) {
        prompter.error(e.message());
    }
}
