#pragma once

#include "salesreturnposting.h"

#include "dataset.h"

#include <QString>
#include <QVariant>

class DataModule;
class Prompter;

// What the sales return screen does to the return on it: starting one,
// copying a sales invoice into it, its lines (by item or by returned serial
// number), its customer and header, and its serial numbers. The current
// return is the current row of the data module's `S_Return_Main`, its lines
// those of `S_Return_Details` and the current line's serials those of
// `StockSubSReturn`; the data module's return rules compute every amount
// when a row is stored.
//
// Every action that writes several rows runs in one transaction; when the
// database refuses a row, everything is undone, the datasets read again what
// the database holds and the DbError goes on to the caller. Every entry
// action refuses a posted return.
class SalesReturn {
public:
    SalesReturn(DataModule& dm, Prompter& prompter);

    // The item list under the barcode and name boxes: a list of its own, so
    // that searching here moves no other screen's cursor.
    Dataset itemChoices;

    static const QString CashCustomer;

    // ------------------------------------------------------------ the return

    // Opened from the main menu: the returns read again, at the last one.
    void openFromMainMenu();
    // The data module's return datasets read again and standing on the
    // return; false when it is gone.
    static bool standOn(DataModule& dm, qint64 salesReturn);
    static bool editing(const Dataset& ds);

    qint64 currentReturn() const;  // 0 when there is none
    bool posted() const;
    bool hasLines() const;

    // "Creat New": a cash return of today on the counter cash account.
    qint64 newReturn();

    // ":::" beside "Retrive by Sale ID": after the question, the invoice's
    // customer, payment kind and round-off, and every line at its full
    // quantity with its store and its serial numbers. An unknown number
    // (or text that is not one) changes nothing and says nothing.
    enum class Result { Done, Refused, Stopped };
    Result copyInvoice(const QString& typed);

    // ------------------------------------------------------------ lines

    // Typing in the barcode or the name box: the item list filtered on what
    // is typed; false when the box is empty (the list hides).
    bool filterItemsByBarcode(const QString& typed);
    bool filterItemsByName(const QString& typed);
    // A double click or Enter on the item list: the item (`Stock.Lineno`) as
    // a line of quantity 0 at its sales price, in the workstation's store.
    Result addItem(qint64 itemKey);
    Result addChosenItem();
    // Enter in "Serial/IMEI": a number sold before comes back on the line of
    // its item (made when there is none); the line's quantity is its number
    // of serials.
    Result addSerial(const QString& number);
    // "Delete Selected" on the serial grid: the current serial row.
    bool deleteSerial();
    // "Delete One": the current line and its serials, without a question.
    bool deleteLine();
    // "Delet All": after the question, every line and serial.
    bool deleteAll();
    // The line grid stores the line being edited (Enter, arrows).
    void storeLine();

    // ------------------------------------------------------------ customer, header

    // The party picked in the customer list (`AccountsList.Id`) becomes the
    // return's customer, with his salesman.
    bool chooseCustomer(qint64 partyId);
    // "X": after the question, back to a cash return.
    bool switchToCash();
    // The salesman picker's choice.
    bool setSalesman(qint64 salesmanId, const QString& name);
    bool setPaymentKind(int cash);  // 0 cash, 1 credit
    bool setRoundOff(double roundOff);
    bool setDate(const QDate& date);
    // A header text box left after a change (customer name, "TRN #",
    // "Address", "Phone #", "Sales Invoice #"): what was typed is stored; a
    // number box takes a whole number only.
    bool storeHeaderText(const QString& field, const QString& text);
    // Stores the header when it is being edited.
    void storeHeader();

    // ------------------------------------------------------------ document actions

    ReturnPostResult save();
    ReturnPostResult reopen();

private:
    DataModule& dm_;
    Prompter& prompter_;

    Dataset& header() const;
    Dataset& lines() const;
    Dataset& serials() const;
    template <class Fn>
    auto written(Fn fn);
    // The return is open and may change.
    bool open() const;
    bool insertItemLine(qint64 itemKey);
    bool showItems(const QString& typed, const QString& field);
    void lineQtyFromSerials();
    void zeroTotals();
};
