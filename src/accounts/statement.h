#pragma once

#include "reportperiod.h"
#include "rowsource.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class Connection;

// A posting account's statement for a period: the opening balance out of
// the account's own opening amounts and its ledger rows before the period,
// the period's rows with a running balance, the post-dated cheques still
// pending on the account. The database sums the opening balance and reads
// the period's rows in date order in one statement; amounts are carried in
// cents, so a balance that comes back to nothing reads exactly 0.
namespace Statements {

// Which ledger rows are listed ("All", "Debit", "Credit").
enum class Listed { All, Debit, Credit };

struct Request {
    qint64 account = 0;
    ReportPeriod period;
    bool foreign = false;  // "Statement in foreign currency": `drf`/`crf`
    Listed listed = Listed::All;
};

// The posting account (`Sub_Accounts`) a statement is of.
struct Account {
    qint64 number = 0;
    QString title;
    QString group;  // its main account's title
    double dr = 0, cr = 0;  // its own opening amounts
    int drcr = 0;   // 1 debit side, 2 credit side
    int supCus = 0; // 1 customer, 2 supplier
    bool found = false;

    bool isParty() const { return supCus == 1 || supCus == 2; }
};

// One ledger row of the period with the balance after it.
struct Line {
    QDate date;
    QString description;
    QString type;  // `Tran_Type`
    qint64 refno = 0;
    double debit = 0, credit = 0;
    double balance = 0;  // signed, on the account's own side
    QString side;        // "DR", "CR" or empty
    QString trn;
};

// A post-dated cheque of a posted voucher not yet cleared.
struct Cheque {
    QDate date;
    QString number;  // `DocNo`
    qint64 voucher = 0;
    double amount = 0;
};

struct Statement {
    Account account;
    Request request;
    double opening = 0;
    std::vector<Line> lines;
    double debit = 0, credit = 0;  // the period's sums of the listed rows
    double balance = 0;            // the last running balance (the opening one without rows)
    std::vector<Cheque> received, issued;
    // "Payment to Account", "Reciving from Account", "Zero Balance" for a
    // party's account after its last row; empty for other accounts.
    QString paymentLabel;

    double receivedTotal() const;
    double issuedTotal() const;
    // The amount spelled out under the statement: the closing balance, with
    // every pending cheque added for a debit-side account outside foreign mode.
    double wordsAmount() const;
};

// The statement of the request's account. No account (or one that does not
// exist): no rows, no cheques, a zero opening balance. `room`: the lines of
// an earlier statement, emptied, whose memory the new lines take.
Statement build(Connection& c, const Request& r, std::vector<Line> room = {});

// "DR"/"CR" after a running balance: on a debit-side account zero reads
// "CR", on a credit-side one "DR"; other accounts have none.
QString sideLabel(int drcr, double balance);
// The payment label a party's row gives.
QString paymentLabel(const QString& side);

// The eleven texts of a report row and its marker ("H" heading, "T" total).
struct Row {
    QStringList cols;  // col1 .. col11
};

// The statement of account's rows: the opening row, one row per ledger row,
// then the pending cheques with their totals.
QList<Row> statementRows(const Statement& s);

// An item line of a document, as the full statement shows it under the
// document's ledger row.
struct ItemLine {
    QString item;  // `Sub_Catagory_Name`
    double qty = 0, price = 0, amount = 0;
};
// Item lines by document code ("SI", "SIN", "SR", "PI", "PR") and number.
using ItemLines = QHash<QPair<QString, qint64>, QList<ItemLine>>;

// The item lines of every sales, tax-free sales, sales return, purchase and
// purchase return document behind the statement's rows, in each line
// table's order: one statement for all of them.
ItemLines itemLines(Connection& c, const Statement& s);

// The full statement's rows (col1 .. col9): the opening row, each ledger
// row followed by the item lines of its document, then the pending cheques
// with their totals. Without `items` (a short statement) no item lines.
QList<Row> fullStatementRows(const Statement& s, const ItemLines& items);

// A statement's rows as a screen reads them: the rows of statementRows or
// fullStatementRows, each laid out only when it is read (col1 .. col11 are
// columns 0 .. 10; an empty text reads as null).
class StatementRows : public RowSource {
public:
    static std::shared_ptr<const StatementRows> statement(std::shared_ptr<const Statement> s);
    static std::shared_ptr<const StatementRows> full(std::shared_ptr<const Statement> s, ItemLines items);
    ~StatementRows() override;

    int rowCount() const override;
    QVariant value(int row, int column) const override;
    QString text(int row, int column) const;
    Row row(int i) const;

    // What a line's cell in each column shows.
    enum class Cell : quint8 { None, Date, Description, Type, Ref, Debit, Credit, Balance, Side, Trn };

private:
    struct Entry {
        enum Kind : quint8 { Opening, LedgerLine, Item, Fixed } kind;
        int index;  // the ledger line or the fixed row
        const ItemLine* item;
    };
    StatementRows(std::shared_ptr<const Statement> s, const Cell* cells);
    Entry entry(int row) const;

    std::shared_ptr<const Statement> st_;
    ItemLines items_;
    const Cell* cells_;       // eleven
    std::vector<Entry> entries_;  // with item lines only: each row's place
    QList<Row> fixed_;        // the pending cheques' rows, few
};

// "Peroide": "This Month", "Last Month", "Last 3 Months" (three calendar
// months back to today, the day clamped to the shorter month), "This Year".
ReportPeriod preset(int index, const QDate& today);

// Amounts in grids and print: thousands separators, two decimals.
QString amountText(double v);
// Amounts in the screen's total boxes: two decimals, no separators.
QString boxText(double v);
QString dateText(const QDate& d);

// The row search boxes: the typed text anywhere in the column, matched
// literally; the date box keeps rows whose date reads exactly as typed.
// Empty text: no filter.
QString rowFilter(const QString& column, const QString& typed, bool exact = false);

} // namespace Statements
