#pragma once

#include "fieldtype.h"

#include <QStyledItemDelegate>
#include <QValidator>

class DatasetModel;
class Field;
class QLineEdit;

// Refuses, as it is typed or pasted, what a field cannot take (the rules
// are TypedInput's): letters in a number, a number too large for its
// column, a NUL anywhere. Width is kept by the box's maximum length.
class FieldValidator : public QValidator {
    Q_OBJECT
public:
    FieldValidator(FieldType type, QObject* parent);
    State validate(QString& input, int& pos) const override;
    FieldType type() const { return type_; }

private:
    FieldType type_;
};

// A box that takes what the field takes: its column's width at most, numbers
// only for a number field, never a NUL.
void limitToField(QLineEdit* box, const Field& field);

// Any other box (a search box, a box bound to nothing) still never takes a NUL.
void refuseNul(QLineEdit* box);

// Editors of a grid over a DatasetModel: each cell takes what its field
// takes, and a number cell hands the model a number, never text.
class FieldDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    FieldDelegate(DatasetModel* model, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // A number of a column without a format of its own, written out whole:
    // every significant digit, no powers of ten, no thousands separators.
    QString displayText(const QVariant& value, const QLocale& locale) const override;

private:
    const Field* fieldAt(const QModelIndex& index) const;
    DatasetModel* model_;
};
