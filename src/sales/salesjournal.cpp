#include "salesjournal.h"

#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "dberror.h"
#include "fieldtype.h"
#include "ledger.h"
#include "prompter.h"
#include "ruleutil.h"

namespace SalesJournal {

namespace {

using namespace SalesBooks;
using RuleUtil::num;
using Side = Ledger::Side;

class Entry {
public:
    Entry(Connection& c, const Book& b, qint64 invoice) : c_(c), s_(c, b), b_(b), invoice_(invoice) {}

    void write()
    {
        readSettings();
        readHeader();
        ledger_.know({salesAcc_, advanceAcc_, counterCash_, costAcc_, inventoryAcc_, vatAcc_, cardAccount_, accNo_});
        accountLines();
        if (b_.taxFree)
            taxFree();
        else
            taxed();
    }

    // The rows of taxed(), for sales paid in cash or by card without an
    // advance and without account lines, as the point of sale makes them.
    void writeCounter(const CounterTotals& t, const QVariant& date, const QString& description)
    {
        readSettings();
        ledger_.know({salesAcc_, counterCash_, costAcc_, inventoryAcc_, vatAcc_, cardAccount_});
        date_ = date;
        journal(Ledger::Roles::SalesAcc, salesAcc_, Side::Credit, t.net - t.salesTax, description);
        if (t.cash)
            journal(Ledger::Roles::CounterCash, counterCash_, Side::Debit, t.cashNet, description);
        if (t.card)
            journal(cardAccount_, Side::Debit, t.cardNet, description);
        journal(Ledger::Roles::CostOfGoodsSold, costAcc_, Side::Debit, t.totalCost, description);
        journal(Ledger::Roles::Inventory, inventoryAcc_, Side::Credit, t.totalCost, description);
        if (t.salesTax != 0)
            journal(Ledger::Roles::VatOutput, vatAcc_, Side::Credit, t.salesTax, description);
    }

private:
    Connection& c_;
    Sql s_;
    Book b_;
    qint64 invoice_;
    Ledger::Writer ledger_{c_};

    QVariant cardAccount_;
    QVariant salesAcc_, advanceAcc_, counterCash_, costAcc_, inventoryAcc_, vatAcc_;

    QString customerName_;
    QVariant accNo_;
    int cash_ = 0;
    double net_ = 0, paid_ = 0, ordAmount_ = 0, salesTax_ = 0, totalCost_ = 0;
    QVariant date_;
    QVariant trn_;
    QString remarks_;
    qint64 demandId_ = 0;
    double accountLines_ = 0;

    void readSettings()
    {
        if (const auto company = s_.row(QStringLiteral("SELECT {Cashaccountid} FROM {Company} ORDER BY {lineno}"), {}, 1)) {
            if (const auto card = s_.row(QStringLiteral("SELECT {accno} FROM {Cash_Accounts} WHERE {ID} = ?"),
                                         {s_.db(FieldType::Integer, company->at(0))}, 1))
                cardAccount_ = card->at(0);
        }
        if (const auto setup = s_.row(QStringLiteral("SELECT {SalesAcc}, {CustomersAdvanceAcc}, {CounterCash}, "
                                                     "{CostofGoodSolds}, {InventoryAcc}, {VatSalAcc} FROM {AccountsSetup} "
                                                     "ORDER BY {ID}"),
                                      {}, 6)) {
            salesAcc_ = setup->at(0);
            advanceAcc_ = setup->at(1);
            counterCash_ = setup->at(2);
            costAcc_ = setup->at(3);
            inventoryAcc_ = setup->at(4);
            vatAcc_ = setup->at(5);
        }
    }

    void readHeader()
    {
        const auto h = s_.row(QStringLiteral("SELECT {Costumer_Name}, {AccNo}, {Cash}, {Net_Amount}, {Paid}, {OrdAmount}, "
                                             "{Salestext}, {Total_Cost}, {Date}, {TrnNumber}, {Descripton}, {Demand_Id} "
                                             "FROM {H} WHERE {Sales_Main_Id} = ?"),
                              {invoice_}, 12);
        if (!h)
            throw DbError(QStringLiteral("Sales invoice %1 does not exist.").arg(invoice_));
        customerName_ = h->at(0).toString();
        accNo_ = h->at(1);
        cash_ = h->at(2).toInt();
        net_ = num(h->at(3));
        paid_ = num(h->at(4));
        ordAmount_ = num(h->at(5));
        salesTax_ = num(h->at(6));
        totalCost_ = num(h->at(7));
        date_ = toFieldValue(FieldType::DateTime, h->at(8));
        trn_ = h->at(9);
        remarks_ = h->at(10).toString();
        demandId_ = h->at(11).toLongLong();
    }

    // Services and income sold as lines naming a ledger account: each books
    // its amount to that account.
    void accountLines()
    {
        const auto lines = s_.rows(QStringLiteral("SELECT {barcode}, {T_Prince} FROM {L} WHERE {Sales_Main_Id} = ? "
                                                  "AND {AccountType} = 1 ORDER BY {Sales_id}"),
                                   {invoice_}, 2);
        for (const QVariantList& l : lines) {
            const double amount = num(l[1]);
            accountLines_ += amount;
            journal(l[0].toString().trimmed().toLongLong(), Side::Credit, amount,
                    QStringLiteral("Sales Invoice # ") + QString::number(invoice_));
        }
    }

    QString orderSuffix() const { return QStringLiteral(" Order # ") + QString::number(demandId_); }

    // Every invoice's entry balances: its debits are the net amount, an
    // advance taken from the advance account and the rest from the
    // customer, the counter or the card account; its credits are the net
    // amount too (account lines, sales, VAT). An amount below zero goes to
    // the other side, so a negative VAT or sales amount keeps the balance.
    void taxed()
    {
        const double rest = net_ - ordAmount_;
        const QString cardText = customerName_ + (demandId_ > 0 ? orderSuffix() : QString());

        if (cash_ == CreditInvoice && (ordAmount_ == 0 || rest != 0))
            journal(accNo_, Side::Debit, rest, QStringLiteral("Sales Invoice ") + remarks_);
        journal(Ledger::Roles::SalesAcc, salesAcc_, Side::Credit, net_ - salesTax_ - accountLines_, customerName_);
        if (ordAmount_ != 0) {
            journal(Ledger::Roles::CustomerAdvance, advanceAcc_, Side::Debit, ordAmount_, customerName_);
            if (cash_ == CashInvoice && rest != 0)
                journal(Ledger::Roles::CounterCash, counterCash_, Side::Debit, rest, customerName_ + orderSuffix());
        } else if (cash_ == CashInvoice) {
            journal(Ledger::Roles::CounterCash, counterCash_, Side::Debit, net_, customerName_);
        }
        if (cash_ != CashInvoice && cash_ != CreditInvoice && (ordAmount_ == 0 || rest != 0))
            journal(cardAccount_, Side::Debit, rest, cardText);
        // The cost of the item lines; account lines carry none.
        journal(Ledger::Roles::CostOfGoodsSold, costAcc_, Side::Debit, totalCost_, customerName_);
        journal(Ledger::Roles::Inventory, inventoryAcc_, Side::Credit, totalCost_, customerName_);
        if (salesTax_ != 0)
            journal(Ledger::Roles::VatOutput, vatAcc_, Side::Credit, salesTax_, customerName_);
    }

    // The tax-free book keeps only the debit side. A cash invoice made from
    // a quotation takes what the advance left to pay: its `outstanding` is
    // always 0, so booking that would leave the cash received out of the books.
    void taxFree()
    {
        if (cash_ == CreditInvoice) {
            journal(accNo_, Side::Debit, net_, QStringLiteral("Sales Invoice"));
        } else if (cash_ == CashInvoice) {
            if (demandId_ > 0 && net_ - ordAmount_ != 0)
                journal(Ledger::Roles::CounterCash, counterCash_, Side::Debit, net_ - ordAmount_, customerName_ + orderSuffix());
            else if (demandId_ < 1)
                journal(Ledger::Roles::CounterCash, counterCash_, Side::Debit, net_, customerName_);
        } else {
            journal(cardAccount_, Side::Debit, paid_, customerName_ + (demandId_ > 0 ? orderSuffix() : QString()));
        }
    }

    void journal(const QVariant& account, Side side, double amount, const QString& description)
    {
        if (!b_.taxFree && amount < 0) {
            side = side == Side::Debit ? Side::Credit : Side::Debit;
            amount = -amount;
        }
        ledger_.write({date_, account, side, amount, description, b_.tranType, invoice_, trn_});
    }

    // A default account the entry books to: refused when it is not set, so
    // that no row is written for account 0.
    void journal(const Ledger::Role& role, const QVariant& account, Side side, double amount, const QString& description)
    {
        if (account.toLongLong() <= 0)
            throw Ledger::MissingDefault(Ledger::missingDefaultMessage(role));
        journal(account, side, amount, description);
    }
};

} // namespace

void write(Connection& c, const Book& b, qint64 invoice)
{
    Entry(c, b, invoice).write();
}

void writeCounterTotals(Connection& c, const CounterTotals& totals, const QVariant& date, qint64 refno,
                        const QString& description)
{
    Entry(c, bookOf(SalesBook::Taxed), refno).writeCounter(totals, date, description);
}

bool rebuildAsked(Connection& c, Prompter& prompter, const QList<qint64>& invoices)
{
    if (!prompter.confirm(QStringLiteral("Are yo sure to Re-Generalte Cusomter Advance acc ")))
        return false;
    const Book b = bookOf(SalesBook::Taxed);
    try {
        Transaction tx = c.transaction();
        for (const qint64 invoice : invoices) {
            Ledger::removeDocument(c, b.tranType, invoice);
            // An invoice that was never posted has no entry to rebuild.
            if (isPosted(c, b, invoice))
                write(c, b, invoice);
        }
        tx.commit();
    } catch (const Ledger::MissingDefault& m) {
        prompter.info(m.message());
        return false;
    } catch (const DbError& e) {
        prompter.error(e.message());
        return false;
    }
    prompter.info(QStringLiteral("Finished"));
    return true;
}

bool rebuildFromCurrent(DataModule& dm, Prompter& prompter)
{
    Dataset& header = dm.Sales_Main;
    if (!header.isActive())
        header.open();
    QList<qint64> invoices;
    for (int row = qMax(0, header.recNo()); !header.isEmpty() && row < header.recordCount(); ++row)
        invoices << header.valueAt(row, QStringLiteral("Sales_Main_Id")).toLongLong();
    return rebuildAsked(dm.VaredizovADO, prompter, invoices);
}

} // namespace SalesJournal
