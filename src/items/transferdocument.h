#pragma once

#include "dataset.h"
#include "document.h"
#include "transfers.h"
#include "report.h"

#include <QDate>

#include <QString>
#include <QtGlobal>

class DataModule;
class Dataset;
class Prompter;

// What the transfer screen does to the transfer it shows: the current row of
// `Transfer_Main` and its lines `Transfer_Details`. "Save" and "Edit" are
// Transfers::save and Transfers::reopen.
class TransferDocument : public Document {
public:
    TransferDocument(DataModule& dm, Prompter& prompter);
    static DocumentShape shapeOf(DataModule& dm);

    // The item list: the source store's rows of `Branch_stock` on a cursor of
    // its own, whatever view other screens left on the shared one.
    Dataset storeRows;
    // Shows the rows `listFilter` selects for the boxes.
    void filterList(const QString& name, const QString& barcode);

    // Shown: the transfers and their lines open.
    void showing();

    // The header's "From", "To" and "Date", stored at once; nothing on a
    // saved transfer.
    void setStores(qint64 from, qint64 to);
    void setDate(const QDate& date);
    // The grid's Enter and Esc: a pending line edit stored (dropped on a
    // saved transfer).
    void storeLine() override;

    // Saved as stored now (another workstation may have saved it).
    bool saved() const;

    // "Add New Transfer": dated today, from the workstation's default store.
    qint64 newTransfer();

    enum class Added { Stopped, Refused, Added };
    // The item list's current row (a store row of `Branch_Stock`) as a new
    // line; the line rule checks the quantity when the user types it.
    Added addLine(Dataset& storeRow);
    // Enter in the "Barcode" or "Item Name" box: the list's current row,
    // only when its barcode is the one typed (letter case ignored).
    Added addTyped(const QString& barcode);
    // "Delete": the current line, after "Are you aure to delte".
    bool deleteLine();

    // "Save" and "Edit": the stores' quantities moved, then the transfer
    // read again and shown, the item list with the stores' new quantities.
    Transfers::Result save(bool mayExceedStock);
    Transfers::Result reopen();

    // The item list's filter: the source store's rows whose name or barcode
    // contains what was typed; nothing typed, all the source store's rows.
    QString listFilter(const QString& name, const QString& barcode) const;

    // "Print": the transfer note; an open transfer reports "Transfer not save"
    // and gives nothing.
    bool note(Report& out, const QString& fromName, const QString& toName);

private:
    void showAgain(qint64 transfer);

    DataModule& dm_;
};

namespace TransferNote {
// The "Transfer Note" of the transfer `header` stands on, over its `lines`.
Report report(DataModule& dm, Dataset& header, Dataset& lines, const QString& fromName, const QString& toName);
} // namespace TransferNote

// "Items Transfer Details": every transfer line with its stores' names, on
// cursors of its own.
class TransferLineList {
public:
    explicit TransferLineList(DataModule& dm);

    Dataset lines;   // Transfer_Details, with `FromName` and `ToName`
    Dataset stores;  // Branch, for the names

    void open();
    // An emptied box shows every line again.
    void filterByCode(const QString& typed);
    void filterByName(const QString& typed);
};
