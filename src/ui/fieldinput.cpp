/*
 * Makes boxes and grid cells accept only what their field's type can take. limitToField() sets the
 * length and validator of a line edit, both for standing boxes and for the editors FieldDelegate
 * creates. In a grid, createEditor() makes the box, setEditorData() fills it and setModelData()
 * checks the text once more before it reaches the model. All three find the field through
 * fieldAt().
 */
#include "ui/fieldinput.h"

#include "dataset.h"
#include "datasetmodel.h"
#include "format.h"
#include "typedinput.h"

#include <QLineEdit>

namespace {

bool isNumber(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::Float;
}

bool isTyped(FieldType t)
{
    return isNumber(t) || t == FieldType::Text;
}

QString editText(FieldType type, const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    // Fifteen significant digits hide the rounding of binary fractions: 0.1 + 0.2 is edited as
    // "0.3", not "0.30000000000000004".
    if (type == FieldType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace

FieldValidator::FieldValidator(FieldType type, QObject* parent) : QValidator(parent), type_(type) {}

QValidator::State FieldValidator::validate(QString& input, int&) const
{
    const TypedInput::Verdict v = isNumber(type_) ? TypedInput::checkNumber(type_, input)
                                                  : TypedInput::checkText(input, 0);
    switch (v) {
    case TypedInput::Verdict::Acceptable: return Acceptable;
    // Intermediate lets an unfinished "-" stand while the user types on; Invalid makes the box
    // refuse the keystroke.
    case TypedInput::Verdict::Incomplete: return Intermediate;
    case TypedInput::Verdict::Refused: break;
    }
    return Invalid;
}

void limitToField(QLineEdit* box, const Field& field)
{
    const int width = field.maxLength();
    // 32767 is the limit a QLineEdit has by default; it also lifts a shorter one left by an
    // earlier field.
    box->setMaxLength(width > 0 ? width : 32767);
    const FieldType type = isTyped(field.type()) ? field.type() : FieldType::Text;
    auto* now = qobject_cast<const FieldValidator*>(box->validator());
    // showDocumentBoxes() comes here on each refresh, so a validator of the right type is kept
    // rather than made anew.
    if (!now || now->type() != type)
        box->setValidator(new FieldValidator(type, box));
}

void refuseNul(QLineEdit* box)
{
    // A validator already there stays, since a box has only one and this would replace a stricter
    // number check.
    if (!box->validator())
        box->setValidator(new FieldValidator(FieldType::Text, box));
}

FieldDelegate::FieldDelegate(DatasetModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

const Field* FieldDelegate::fieldAt(const QModelIndex& index) const
{
    // Only the index's column is used, so an index from a proxy will do as long as the proxy keeps
    // the columns in order.
    if (!model_ || !model_->dataset() || index.column() < 0 || index.column() >= model_->columns().size())
        return nullptr;
    return model_->dataset()->findField(model_->columns()[index.column()].field);
}

QWidget* FieldDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const Field* f = fieldAt(index);
    // Fields of other types, and columns without a field, get Qt's standard editor.
    if (!f || !isTyped(f->type()))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QLineEdit(parent);
    box->setFrame(false);
    limitToField(box, *f);
    if (isNumber(f->type()))
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

void FieldDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = qobject_cast<QLineEdit*>(editor);
    const Field* f = fieldAt(index);
    if (!box || !f) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    box->setText(editText(f->type(), index.data(Qt::EditRole)));
}

void FieldDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = qobject_cast<QLineEdit*>(editor);
    const Field* f = fieldAt(index);
    if (!box || !f) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QString text = box->text();
    // Text is stored just as typed, even when empty.
    if (!isNumber(f->type())) {
        model->setData(index, text, Qt::EditRole);
        return;
    }
    // "-" or "12." left in the cell is no number yet: the cell keeps its value.
    if (TypedInput::checkNumber(f->type(), text) != TypedInput::Verdict::Acceptable)
        return;
    model->setData(index, TypedInput::number(f->type(), text), Qt::EditRole);
}

QString FieldDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return formatNumber(value.toDouble(), QString());
    case QMetaType::Int:
    case QMetaType::UInt:
    // The base class would write whole numbers by the locale, 12345 as "12,345" in US English;
    // here they keep their bare digits.
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return value.toString();
    default: return QStyledItemDelegate::displayText(value, locale);
    }
}
