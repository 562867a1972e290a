#pragma once

#include "document.h"
#include "purchasereturnposting.h"

#include <QString>
#include <QVariant>

class DataModule;
class Prompter;

// What the purchase return screen does to the return on it: starting one,
// its supplier and header, its lines (by item or by returned serial number)
// and their serial numbers. The current return is the current row of the
// data module's `P_Main_Return`, its lines those of `P_Return_Detials` and
// the current line's serials those of `StockSubPReturn`; the data module's
// return rules compute every amount when a row is stored. Every entry action
// leaves a posted return alone without a word.
class PurchaseReturn : public Document {
public:
    PurchaseReturn(DataModule& dm, Prompter& prompter);
    static DocumentShape shapeOf(DataModule& dm);

    static const QString CashSupplier;

    // ------------------------------------------------------------ the return

    // "Creat New": a cash return of today on the counter cash account,
    // stored at once so that it has its number.
    qint64 newReturn();
    // Enter in the return number box: "Not Found" when no return has the
    // number typed (or the text is not a number).
    bool find(const QString& typed);
    // The navigator: first, prior, next and last return, the one on the
    // screen stored first.
    enum class Step { First, Prior, Next, Last };
    void go(Step step);

    // ------------------------------------------------------------ supplier, header

    // The party double-clicked in the supplier list (`AccountsList.Id`)
    // becomes the return's supplier, with his default payment kind.
    bool chooseSupplier(qint64 partyId);
    // "X": back to a cash return to no named supplier.
    bool switchToCash();
    bool setPaymentKind(int cash);  // 0 cash, 1 credit
    bool setRoundOff(double roundOff);
    // "Cridet Not Ref #" (`SupRef`) and "Purchase Invoice #" (`SupInvRef`):
    // a whole number or nothing; other text is refused in words (DbError).
    bool storeReference(const QString& field, const QString& text);

    // ------------------------------------------------------------ lines

    // A double click or Enter on the item list: the item (`Stock.Lineno`) as
    // a line of quantity 0 at its cost, in the company's default store.
    Result addItem(qint64 itemKey) override;
    // Enter in "Serial/IMEI": a number in stock goes on the line of its item
    // (made when there is none); the line's quantity is its number of
    // serials. A number not in stock is passed over without a word.
    Result addSerial(const QString& number);
    // "Delete" under the serial list: the current serial of the line.
    bool deleteSerial();
    // "Delete": after the question, the current line and its serials; the
    // header's totals are summed again from the lines that are left.
    bool deleteLine();
    // Enter in the line grid: a line whose item code names an item takes
    // that item's number and name.
    void completeLine();
    // The "Store" column: the store (`Branch.Brachid`) the line's goods
    // leave (`Purchase_Detial_Return.Lineno`).
    bool setLineStore(qint64 line, qint64 store);

    // ------------------------------------------------------------ document actions

    PurchasePostResult save();
    PurchasePostResult reopen();

private:
    DataModule& dm_;

    bool insertItemLine(qint64 itemKey);
    void sumTotals();
    bool storeHeaderValues(std::initializer_list<std::pair<const char*, QVariant>> values);
};
