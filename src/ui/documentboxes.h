#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Dataset;
class QLineEdit;

// The header boxes of a document screen (invoice, return): each shows a
// field of the header's current row; money is shown by the money mask, other
// amounts as plain numbers.
struct DocumentBox {
    QLineEdit* box;
    const char* field;
    bool editable;  // the user types into it: it takes what its column takes
    bool money;
};

// Shows the current row's fields, or empty boxes when there is no row. A
// box being typed into keeps what is typed; a field the dataset lacks (a
// twin table without it) shows nothing.
void showDocumentBoxes(const QList<DocumentBox>& boxes, Dataset& ds);

// "1,234.50": money as the document screens show it (nothing counts as 0).
QString moneyText(const QVariant& v);

// A box that shows money: wide enough for an amount of tens of millions
// ("-25,000,012.50") in its own font, figures aligned on the right.
void fitMoneyBox(QLineEdit* box);
