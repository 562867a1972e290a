#pragma once

#include "dberror.h"
#include "prompter.h"

#include <QString>

class Dataset;
class QCheckBox;
class QLineEdit;
class QTableView;

// Boxes that show a field of a dataset's current row and write what the user
// types into it (the row goes into edit on the first change).
void bindField(QLineEdit* box, Dataset* dataset, const QString& field);
void bindField(QCheckBox* box, Dataset* dataset, const QString& field);

// A list's look: row selection following the dataset's cursor both ways.
void followCursor(QTableView* view, Dataset* dataset);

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
