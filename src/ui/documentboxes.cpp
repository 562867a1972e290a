/*
 * Fills a document window's header boxes from one dataset row and writes money the way those boxes
 * show it. showDocumentBoxes is made to be called again and again: it passes over a box being
 * typed into and leaves the others marked unmodified, so a user's edit can be told from text put
 * there by a refresh. fitMoneyBox makes room for what moneyText writes.
 */
#include "ui/documentboxes.h"

#include "dataset.h"
#include "format.h"
#include "ui/fieldinput.h"
#include "ui/grids.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

QString moneyText(const QVariant& v)
{
    return formatMoney(v.isNull() ? 0.0 : v.toDouble(), MoneySeparators::Thousands);
}

void fitMoneyBox(QLineEdit* box)
{
    static const QString widest = QStringLiteral("-25,000,012.50");
    QStyleOptionFrame frame;
    frame.initFrom(box);
    frame.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, box) : 0;
    const QMargins text = box->textMargins();
    const QMargins contents = box->contentsMargins();
    // 2 x 2: the box's own margin around its text.
    const int inner = box->fontMetrics().horizontalAdvance(widest) + 2 * 2 + text.left() + text.right()
                      + contents.left() + contents.right();
    const int width = box->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(inner, 0), box).width();
    // The minimum is only raised, so a wider one from the layout stays.
    box->setMinimumWidth(std::max(box->minimumWidth(), width));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void showDocumentBoxes(const QList<DocumentBox>& boxes, Dataset& ds)
{
    const bool live = ds.isActive() && !ds.isEmpty();
    for (const DocumentBox& b : boxes) {
        QLineEdit* e = b.box;
        // Both tests count: a focused box not yet changed still follows the row.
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
        // A text longer than its box then shows its beginning.
        e->setCursorPosition(0);
    }
}
