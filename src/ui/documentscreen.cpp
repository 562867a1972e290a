/*
 * Ties a window to one Document, so that changes in its header and lines reach refresh() and the
 * user's actions reach the document. attach() comes first: enterLines() and setUpLines() use the
 * document it sets. Dataset signals end in followChange(), which refreshes now or later, or leaves
 * it to a running act(). Keys pass from keyPreview() to the window's buttons and then to the line
 * entry.
 */
#include "ui/documentscreen.h"

#include "opendocuments.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include <QAbstractButton>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QTableView>

namespace {

// Lays the grid's look and the read-only rule over the lines' model without changing rows or
// columns, so column numbers mean the same in both. It keeps a reference: the document must
// outlive it.
class LineGridModel : public QIdentityProxyModel {
public:
    LineGridModel(const Document& doc, LineGridLook look, QObject* parent)
        : QIdentityProxyModel(parent), doc_(doc), look_(std::move(look)) {}

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(index);
        if (look_.picked.contains(index.column()))
            f |= Qt::ItemIsEditable;
        // Tested last, so that a read-only document also locks the picked columns.
        if (doc_.readOnly())
            f &= ~Qt::ItemIsEditable;
        return f;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The grid's own answer comes first and may even override the right alignment of a number
        // column.
        if (look_.own)
            if (QVariant v = look_.own(index, role); v.isValid())
                return v;
        if (role == Qt::TextAlignmentRole && look_.numbers.contains(index.column()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QIdentityProxyModel::data(index, role);
    }

private:
    const Document& doc_;
    LineGridLook look_;
};

} // namespace

DocumentScreen::DocumentScreen(QWidget* parent, Qt::WindowFlags flags) : Screen(parent, flags) {}

DocumentScreen::~DocumentScreen() = default;

void DocumentScreen::attach(Document& document, Follow follow)
{
    doc_ = &document;
    follow_ = follow;
    const DocumentShape& s = document.shape();
    for (Dataset* d : {&s.header, &s.lines}) {
        connect(d, &Dataset::reset, this, &DocumentScreen::followChange);
        connect(d, &Dataset::currentChanged, this, &DocumentScreen::followChange);
        connect(d, &Dataset::rowChanged, this, &DocumentScreen::followChange);
    }
    OpenDocuments::watch(s.header, this, s.noun, [this] { return isVisible(); }, [this] { close(); });
}

// In Queued mode a burst of changes costs one refresh: of 50 changed rows, the first posts the
// call and the other 49 find queued_ set.
void DocumentScreen::followChange()
{
    if (acting_ > 0)
        return;  // act() shows the window when the handler is done
    if (follow_ == Follow::AtOnce) {
        refresh();
        return;
    }
    if (!isVisible() || queued_)
        return;
    queued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // act() and showEvent() clear the flag when they refresh, and the call already posted
            // then has nothing left to do.
            if (!queued_)
                return;
            queued_ = false;
            refresh();
        },
        Qt::QueuedConnection);
}

ItemLineEntry& DocumentScreen::enterLines(const ItemLineEntry::Controls& controls, ItemLineEntry::Actions actions)
{
    // A slice of the item search that failed while the typist went on is
    // shown as any refusal (finish() throws it).
    connect(&doc_->itemSearch, &SteppedSearch::failed, this, [this] { guarded([this] { doc_->itemSearch.finish(); }); });
    // The name box is copied into the lambda because `controls` belongs to the caller and may be
    // gone when the user types. `shown` stays false when the filter throws.
    if (!actions.filterItems)
        actions.filterItems = [this, name = controls.nameBox](QLineEdit* box, const QString& typed) {
            bool shown = false;
            guarded([&] { shown = box == name ? doc_->filterItemsByName(typed) : doc_->filterItemsByCode(typed); });
            return shown;
        };
    if (!actions.addChosenItem)
        actions.addChosenItem = [this] {
            // Stopped is the answer kept when adding throws, so a failure is never taken for an
            // added item.
            Document::Result added = Document::Result::Stopped;
            guarded([&] { added = doc_->addChosenItem(); });
            return added == Document::Result::Done;
        };
    if (!actions.storeLine)
        actions.storeLine = [this] { guarded([&] { doc_->storeLine(); }); };
    entry_ = new ItemLineEntry(*this, controls, std::move(actions));
    return *entry_;
}

DatasetModel* DocumentScreen::setUpLines(QTableView* grid, QList<DatasetModel::Column> columns, LineGridLook look)
{
    auto* model = new DatasetModel(&doc_->shape().lines, this);
    model->setColumns(std::move(columns));
    auto* shown = new LineGridModel(*doc_, std::move(look), this);
    shown->setSourceModel(model);
    setUpGrid(grid, model, shown);
    grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                          | QAbstractItemView::EditKeyPressed);
    grid->installEventFilter(this);
    lineGrid_ = grid;
    return model;
}

bool DocumentScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The header is stored as the focus enters the grid, before a line is typed. The event goes on
    // to the grid even when storing fails.
    if (watched == lineGrid_ && lineGrid_ && event->type() == QEvent::FocusIn)
        guarded([&] { doc_->storeHeader(); });
    return Screen::eventFilter(watched, event);
}

Screen::MenuOpening DocumentScreen::fromMainMenu()
{
    // A document that cannot be read again is still shown, as it stands.
    guarded([&] { doc_->openFromMainMenu(); });
    return MenuOpening::Modeless;
}

void DocumentScreen::showDocument(qint64 document)
{
    // Both steps share one guard: if reading the documents fails, standOn() is skipped, yet the
    // window still comes up.
    guarded([&] {
        doc_->openFromMainMenu();
        doc_->standOn(document);
    });
    bringUp(*this);
}

void DocumentScreen::setPrintOutput(InvoiceOutput output, const QString& target)
{
    output_ = output;
    target_ = target;
}

void DocumentScreen::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimized window is restored;
    // the program did not hide the window, so nothing needs catching up.
    if (event->spontaneous())
        return;
    // Rights are applied before the refresh, on each showing.
    guarded([&] { applyRights(); });
    queued_ = false;
    refresh();
}

std::optional<bool> DocumentScreen::documentKeys(QWidget* receiver, QKeyEvent* key)
{
    if (key->type() != QEvent::KeyPress)
        return std::nullopt;
    // A key in the table counts as handled even when its button is disabled or hidden, so it does
    // not reach the control. With a modifier, as in Shift+F2, it goes on to the line entry
    // instead.
    if (QAbstractButton* button = keys_.value(key->key()); button && key->modifiers() == Qt::NoModifier) {
        if (button->isEnabled() && button->isVisible())
            button->click();
        return true;
    }
    if (entry_)
        return entry_->keyPreview(receiver, key);
    return std::nullopt;
}

bool DocumentScreen::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    // A key nobody claims is treated like one the control takes.
    return documentKeys(receiver, key).value_or(false);
}
