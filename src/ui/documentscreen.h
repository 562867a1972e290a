#pragma once

#include "ui/screen.h"

#include "document.h"
#include "printoutput.h"
#include "ui/itemlineentry.h"

#include "datasetmodel.h"

#include <QHash>
#include <QSet>
#include <functional>

class QAbstractButton;
class QTableView;

// How a document's line grid looks beyond its columns.
struct LineGridLook {
    QSet<int> numbers = {};  // right-aligned columns
    QSet<int> picked = {};   // typed into through a picker of their own (the store list)
    // The grid's own colours or texts for a cell; an invalid value: the
    // column's own.
    std::function<QVariant(const QModelIndex& index, int role)> own = {};
};

// The base of every document window (invoice, return, quotation): a window
// over one Document, which it shows and acts on. A family's window
//  1. is laid out in a .ui file and derives from DocumentScreen and its
//     `Ui::` class; after setupUi it makes its logic and calls attach(), so
//     it follows the document and is found again after a re-login;
//  2. types its lines only through enterLines() (code and name boxes over
//     the item list, into the line grid);
//  3. names its buttons for F1, F2, F10 and F12 in setKeys();
//  4. runs each handler through act(): the logic under guarded(), then the
//     window shown again by refresh();
//  5. prints to printOutput() / printTarget().
class DocumentScreen : public Screen {
    Q_OBJECT
public:
    // One document shown by its number (the statements' and day book's rows).
    void showDocument(qint64 document);
    // Where "Print" sends the document: as the layout says (the preview)
    // unless told otherwise, e.g. a PDF file in tests.
    void setPrintOutput(InvoiceOutput output, const QString& target = {});

    Document& document() const { return *doc_; }

protected:
    DocumentScreen(QWidget* parent, Qt::WindowFlags flags);
    ~DocumentScreen() override;

    // How the window follows changes to its header and lines made outside
    // its own handlers: at once, or once when control comes back to it (a
    // posting run elsewhere changes many rows, one by one). A hidden window
    // follows when it is shown again.
    enum class Follow { AtOnce, Queued };
    // The window shows `document`: it follows its header and lines, and
    // OpenDocuments finds it again after a re-login while it is shown.
    void attach(Document& document, Follow follow = Follow::AtOnce);
    // The main menu's entry: the documents read again, at the last one.
    MenuOpening fromMainMenu() override;
    // Lines typed from the keyboard. The item list is the document's
    // `itemChoices`; actions not given filter it, add the chosen item and
    // store the line through the document.
    ItemLineEntry& enterLines(const ItemLineEntry::Controls& controls, ItemLineEntry::Actions actions = {});
    ItemLineEntry& lineEntry() const { return *entry_; }
    // The line grid: the document's lines in `columns`, typed into only
    // while the document is not read only; entering it stores the header
    // being edited.
    DatasetModel* setUpLines(QTableView* grid, QList<DatasetModel::Column> columns, LineGridLook look = {});
    // The function keys the window answers with its own buttons (F1 new,
    // F2 save, F10 print, F12 exit); a disabled or hidden button does nothing.
    void setKeys(QHash<int, QAbstractButton*> keys) { keys_ = std::move(keys); }

    // A handler: the logic under guarded(), then the window shown again,
    // once: an action changes the document and its lines many times over.
    template <class Fn>
    bool act(Fn fn)
    {
        ++acting_;
        const bool done = guarded(fn);
        --acting_;
        queued_ = false;
        refresh();
        return done;
    }
    // Shows the current document (header boxes, what may be pressed).
    virtual void refresh() = 0;

    InvoiceOutput printOutput() const { return output_; }
    const QString& printTarget() const { return target_; }

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;
    // The keys of the key table and the line entry: true when handled and
    // the control must not see it, false when the control takes it, none
    // when the key is not theirs.
    std::optional<bool> documentKeys(QWidget* receiver, QKeyEvent* key);

private:
    void followChange();

    Document* doc_ = nullptr;
    Follow follow_ = Follow::AtOnce;
    int acting_ = 0;       // handlers under way (act)
    bool queued_ = false;  // a refresh waits for the event loop
    ItemLineEntry* entry_ = nullptr;
    QTableView* lineGrid_ = nullptr;
    QHash<int, QAbstractButton*> keys_;
    InvoiceOutput output_ = InvoiceOutput::AsLayout;
    QString target_;
};
