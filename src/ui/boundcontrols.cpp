#include "ui/boundcontrols.h"

#include "dataset.h"
#include "format.h"
#include "prompter.h"
#include "session.h"
#include "typedinput.h"
#include "ui/documentboxes.h"
#include "ui/fieldinput.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>

#include <functional>

namespace {

QString shown(const Field& f)
{
    if (f.isNull())
        return {};
    if (f.type() == FieldType::Float)
        return QString::number(f.asDouble(), 'g', 15);
    return f.asString();
}

// As every document shows money ("25,000,012.50"), while the box is only
// looked at.
QString shownAsMoney(const Field& f)
{
    return f.isNull() ? QString() : moneyText(f.value());
}

// Without separators while the user types into the box, so that the text
// can be typed over as it stands.
QString typedAsMoney(const Field& f)
{
    return f.isNull() ? QString() : formatMoney(f.asDouble());
}

using Shown = QString (*)(const Field&);

// A box shows its field one way to look at and another to type into: the
// typing form when the user enters it, the looking form once he leaves.
class TypingForm : public QObject {
public:
    TypingForm(QLineEdit* box, Dataset* ds, QString field, Shown shown, Shown typed)
        : QObject(box), box_(box), ds_(ds), field_(std::move(field)), shown_(shown), typed_(typed)
    {
        box->installEventFilter(this);
    }

    QString text(bool typing) const
    {
        const Field& f = ds_->field(field_);
        return typing ? typed_(f) : shown_(f);
    }
    bool typing() const { return box_->hasFocus() && !box_->isReadOnly(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const bool in = event->type() == QEvent::FocusIn;
        if ((in || event->type() == QEvent::FocusOut) && ds_ && ds_->isActive() && !ds_->isEmpty() && !box_->isModified())
            box_->setText(text(in && !box_->isReadOnly()));
        return false;
    }

private:
    QLineEdit* box_;
    QPointer<Dataset> ds_;  // a box may outlive its dataset at shutdown
    QString field_;
    Shown shown_;
    Shown typed_;
};

template <class Box, class Read, class Write>
void bind(Box* box, Dataset* ds, const QString& name, Read read, Write write)
{
    QPointer<Box> guard(box);
    auto refresh = [guard, ds, name, read] {
        if (!guard)
            return;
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
    if (ds->state() == DatasetState::Browse && !ds->isEmpty())
        ds->edit();
}

// A choice written into the row, the row going into edit first; a refusal
// is told and the row stays as it was.
template <class Fn>
void writeChoice(Dataset* ds, Fn write)
{
    ::guarded(Session::prompter(), [&] {
        if (!ds->isActive() || ds->isEmpty())
            return;
        startEdit(ds);
        if (ds->state() == DatasetState::Edit || ds->state() == DatasetState::Insert)
            write();
    });
}

// A drop-down of choices by key on the entry of `key`; the first entry
// ("no choice") for a key it does not hold.
void showKey(QComboBox* box, const QVariant& key)
{
    const QSignalBlocker quiet(box);
    const int at = key.isNull() ? -1 : box->findData(key.toLongLong());
    box->setCurrentIndex(at < 0 ? (box->count() ? 0 : -1) : at);
}

// What a bound drop-down does to show its field again once its entries change.
class LookupShow : public QObject {
public:
    LookupShow(QComboBox* box, std::function<void()> show) : QObject(box), show(std::move(show))
    {
        setObjectName(QStringLiteral("LookupShow"));
    }
    std::function<void()> show;
};

void bindText(QLineEdit* box, Dataset* dataset, const QString& field, Shown shown, Shown typed)
{
    auto* form = typed == shown ? nullptr : new TypingForm(box, dataset, field, shown, typed);
    bind(
        box, dataset, field,
        [shown](QLineEdit* b, Field* f) {
            const QString text = f ? shown(*f) : QString();
            if (b->text() != text && !b->hasFocus())
                b->setText(text);
        },
        [shown, form](QLineEdit* b, Dataset* ds, const QString& name) {
            // The box takes what the column takes; the field is known once open.
            auto limit = [b, ds, name] {
                if (Field* f = ds->isActive() ? ds->findField(name) : nullptr)
                    limitToField(b, *f);
            };
            QObject::connect(ds, &Dataset::reset, b, limit);
            limit();
            QObject::connect(b, &QLineEdit::textEdited, b, [ds, name](const QString& text) {
                if (!ds->isActive() || ds->isEmpty())
                    return;
                Field& f = ds->field(name);
                const bool number = f.type() == FieldType::Float || f.type() == FieldType::Integer;
                // "-" on the way to "-5" is no number yet.
                if (number && TypedInput::checkNumber(f.type(), text) != TypedInput::Verdict::Acceptable)
                    return;
                startEdit(ds);
                f.setValue(number ? TypedInput::number(f.type(), text) : QVariant(text));
            });
            // Shows the stored value again once the user is done with it.
            QObject::connect(b, &QLineEdit::editingFinished, b, [b, ds, name, shown, form] {
                if (ds->isActive() && !ds->isEmpty())
                    b->setText(form ? form->text(form->typing()) : shown(ds->field(name)));
            });
        });
}

} // namespace

void bindField(QLineEdit* box, Dataset* dataset, const QString& field)
{
    bindText(box, dataset, field, shown, shown);
}

void bindMoney(QLineEdit* box, Dataset* dataset, const QString& field)
{
    fitMoneyBox(box);
    bindText(box, dataset, field, shownAsMoney, typedAsMoney);
}

void bindField(QCheckBox* box, Dataset* dataset, const QString& field)
{
    bind(
        box, dataset, field,
        [](QCheckBox* b, Field* f) {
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

void showChoice(QComboBox* box, Dataset* dataset, const QString& field)
{
    bind(
        box, dataset, field,
        [](QComboBox* b, Field* f) {
            const QSignalBlocker quiet(b);
            b->setCurrentIndex(b->count() == 0 ? -1 : qBound(0, f ? f->asInt() : 0, b->count() - 1));
        },
        [](QComboBox*, Dataset*, const QString&) {});
}

void showChoice(QButtonGroup* buttons, Dataset* dataset, const QString& field)
{
    bind(
        buttons, dataset, field,
        [](QButtonGroup* group, Field* f) {
            QAbstractButton* chosen = f && !f->isNull() ? group->button(f->asInt()) : nullptr;
            // An exclusive group keeps one button checked; none is shown by
            // letting go of it for a moment.
            group->setExclusive(false);
            for (QAbstractButton* b : group->buttons()) {
                const QSignalBlocker quiet(b);
                b->setChecked(b == chosen);
            }
            group->setExclusive(true);
        },
        [](QButtonGroup*, Dataset*, const QString&) {});
}

void bindLookup(QComboBox* box, Dataset* dataset, const QString& keyField, const QString& nameField)
{
    bind(
        box, dataset, keyField,
        [](QComboBox* b, Field* f) { showKey(b, f ? f->value() : QVariant()); },
        [keyField, nameField](QComboBox* b, Dataset* ds, const QString&) {
            new LookupShow(b, [b, ds, keyField] {
                showKey(b, ds->isActive() && !ds->isEmpty() ? ds->field(keyField).value() : QVariant());
            });
            QObject::connect(b, &QComboBox::activated, b, [b, ds, keyField, nameField] {
                // Read before the row goes into edit, which shows the stored choice again.
                const QVariant key = b->currentData();
                const QString name = b->currentText();
                writeChoice(ds, [&] {
                    ds->field(keyField).setValue(key.isValid() ? key : QVariant());
                    if (!nameField.isEmpty())
                        ds->field(nameField).setValue(key.isValid() ? QVariant(name) : QVariant());
                });
            });
        });
}

void setChoices(QComboBox* box, const QList<std::pair<qint64, QString>>& choices)
{
    const QVariant kept = box->currentData();
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(QString());
    for (const auto& [key, name] : choices)
        box->addItem(name, key);
    if (auto* bound = box->findChild<LookupShow*>(QStringLiteral("LookupShow"), Qt::FindDirectChildrenOnly)) {
        bound->show();
        return;
    }
    const int at = kept.isValid() ? box->findData(kept) : -1;
    box->setCurrentIndex(at < 0 ? 0 : at);
}

void bindRadios(QButtonGroup* group, Dataset* dataset, const QString& field)
{
    showChoice(group, dataset, field);
    QObject::connect(group, &QButtonGroup::idClicked, group, [dataset, field](int id) {
        writeChoice(dataset, [&] { dataset->field(field).setValue(id); });
    });
}

DBImage::DBImage(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void DBImage::setDataField(Dataset* dataset, const QString& field)
{
    if (dataset_)
        disconnect(dataset_, nullptr, this, nullptr);
    dataset_ = dataset;
    field_ = field;
    if (dataset) {
        connect(dataset, &Dataset::reset, this, &DBImage::reload);
        connect(dataset, &Dataset::rowChanged, this, &DBImage::reload);
        connect(dataset, &Dataset::currentChanged, this, &DBImage::reload);
    }
    reload();
}

void DBImage::reload()
{
    QImage picture;
    if (dataset_ && dataset_->isActive() && !dataset_->isEmpty())
        if (Field* f = dataset_->findField(field_))
            picture = QImage::fromData(f->value().toByteArray());
    picture_ = picture;
    update();
}

void DBImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), picture_);
}
