#pragma once

#include "salesreturnposting.h"

#include "document.h"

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
// when a row is stored. Every entry action refuses a posted return.
class SalesReturn : public Document {
public:
    SalesReturn(DataModule& dm, Prompter& prompter);
    static DocumentShape shapeOf(DataModule& dm);

    static const QString CashCustomer;

    // ------------------------------------------------------------ the return

    // "Creat New": a cash return of today on the counter cash account.
    qint64 newReturn();

    // ":::" beside "Retrive by Sale ID": after the question, the invoice's
    // customer, payment kind and round-off, and every line at its full
    // quantity with its store and its serial numbers. An unknown number
    // (or text that is not one) changes nothing and says nothing.
    Result copyInvoice(const QString& typed);

    // ------------------------------------------------------------ lines

    // A double click or Enter on the item list: the item (`Stock.Lineno`) as
    // a line of quantity 0 at its sales price, in the workstation's store.
    Result addItem(qint64 itemKey) override;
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

    // ------------------------------------------------------------ document actions

    ReturnPostResult save();
    ReturnPostResult reopen();

private:
    DataModule& dm_;

    bool insertItemLine(qint64 itemKey);
    void zeroTotals();
};
