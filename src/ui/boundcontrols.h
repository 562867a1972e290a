#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <utility>

class Dataset;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

// Data-aware controls: each shows a field of a dataset's current row and
// follows the cursor; edits and check boxes write what the user changes back
// (the row goes into edit on the first change). Bind a control laid out in a
// .ui file with one call after setupUi.
void bindField(QLineEdit* box, Dataset* dataset, const QString& field);
// The same for an amount of money: shown as the documents show money
// (moneyText), in a box wide enough for it (fitMoneyBox); while the user
// types into it, without separators; what is typed is stored as typed.
void bindMoney(QLineEdit* box, Dataset* dataset, const QString& field);
void bindField(QCheckBox* box, Dataset* dataset, const QString& field);

// A choice list showing an integer field as the position of its entry (0
// the first; a value past either end shows the nearest entry). It only
// shows: the screen's handler of `activated` stores the choice through its
// logic, which may have more to do than set the field.
void showChoice(QComboBox* box, Dataset* dataset, const QString& field);
// The same for radio buttons: the button whose id is the field's value is
// checked, none while the dataset is closed or the value has no button.
void showChoice(QButtonGroup* buttons, Dataset* dataset, const QString& field);

// A drop-down of choices by key (each entry's data; the first entry, "no
// choice", has none) showing a key field of the current row and following
// it. A choice the user makes is written into the row: the key, and the
// entry's text into `nameField` when one is given (null for no choice).
void bindLookup(QComboBox* box, Dataset* dataset, const QString& keyField, const QString& nameField = {});
// The entries of such a drop-down: an empty one first, then each (key,
// name). A bound box shows its field's choice again; another keeps the
// entry chosen when it is still in the list.
void setChoices(QComboBox* box, const QList<std::pair<qint64, QString>>& choices);

// Radio buttons showing an integer field as the button of that id in the
// group (none for another value); a click writes the button's id.
void bindRadios(QButtonGroup* group, Dataset* dataset, const QString& field);

// A picture stretched over the whole control, taken from a picture column of
// a dataset's current row and following it; empty while the dataset is closed.
// Promote a plain QWidget to it in a .ui file.
class DBImage : public QWidget {
    Q_OBJECT
public:
    explicit DBImage(QWidget* parent = nullptr);
    void setDataField(Dataset* dataset, const QString& field);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reload();
    QPointer<Dataset> dataset_;
    QString field_;
    QImage picture_;
};
