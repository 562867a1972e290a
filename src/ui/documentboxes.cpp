#include "ui/documentboxes.h"

#include "dataset.h"
#include "format.h"
#include "ui/fieldinput.h"
#include "ui/grids.h"

#include <QLineEdit>

QString moneyText(const QVariant& v)
{
    return formatMoney(v.isNull() ? 0.0 : v.toDouble(), MoneySeparators::Thousands);
}

void showDocumentBoxes(const QList<DocumentBox>& boxes, Dataset& ds)
{
    const bool live = ds.isActive() && !ds.isEmpty();
    for (const DocumentBox& b : boxes) {
        QLineEdit* e = b.box;
        if (e->hasFocus() && e->isModified())
            continue;
        QString text;
        if (Field* f = live ? ds.findField(QString::fromLatin1(b.field)) : nullptr) {
            if (b.editable)
                limitToField(e, *f);
            if (b.money)
                text = moneyText(f->value());
            else if (f->type() == FieldType::Float)
                text = plainNumber(f->value());
            else
                text = f->asString();
        }
        // The same text again is only marked as shown: setting it anew
        // would cost more than the rest of a refresh.
        if (e->text() != text)
            e->setText(text);
        else
            e->setModified(false);
        e->setCursorPosition(0);
    }
}
