#pragma once

#include "corefixture.h"
#include "salesposting.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <initializer_list>
#include <memory>

// ------------------------------------------------------------ free helpers

// Ledger accounts by role ("Counter", "Sales", ...), each at its own chart
// position; "Counter", "Sales", "Advance", "Cost", "Inventory" and "Vat"
// become the posting accounts of the accounts setup. Role -> account number.
QHash<QString, qint64> addPostingAccounts(CoreFixture& f, std::initializer_list<const char*> roles);

// Columns of the workstation's own company row (booleans as the database
// stores them); the data module reads the row again.
void setStation(CoreFixture& f, const QVariantMap& values);

// ------------------------------------------------------------ the two books

// One invoice line as the screen enters it. An account line (barcode
// Service) books its amount to the "Service" account with VAT 5.
struct Ln {
    QString barcode;
    double qty = 1;
    double price = 100;
    int freeqty = 0;
    int store = 1;  // 1: the store holding the items, 2: a store without rows, 0: none
};

struct Inv {
    int cash = 0;           // 0 cash, 1 credit, 2 card
    bool customer = false;  // the named customer "Customer One" instead of the cash customer
    double ordAmount = 0;
    int demandId = 0;
    double otherDiscount = 0;
    QList<Ln> lines;
};

inline const QString Service = QStringLiteral("SERVICE");

Q_DECLARE_METATYPE(Ln)
Q_DECLARE_METATYPE(Inv)

// A test of posting and un-posting on both books: a fresh database per test
// with the ledger accounts by role, a card cash account, a customer "Customer
// One" in EUR, the store "Shop" and a company with 5 % VAT that keeps store
// stock; invoices entered through the data module as the screen does.
class SalesBookTest : public QObject {
    Q_OBJECT
public:
    explicit SalesBookTest(QString backend) : backend_(std::move(backend)) {}

protected:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    QHash<QString, qint64> acc_;  // role -> account number
    qint64 customerId_ = 0;
    qint64 store1_ = 0, store2_ = 0;

    DataModule& dm() { return f_->dm(); }
    Connection& db() { return f_->db(); }
    ScriptedPrompter& prompter() { return f_->prompter(); }
    static SalesBook bookOf(bool taxFree) { return taxFree ? SalesBook::TaxFree : SalesBook::Taxed; }
    static QString headerTable(bool taxFree) { return taxFree ? QStringLiteral("Sales_MainNT") : QStringLiteral("Sales_Main"); }
    static QString lineTable(bool taxFree) { return taxFree ? QStringLiteral("Sales_DetialNT") : QStringLiteral("Sales_Detial"); }

    // The fresh database and what every case posts to; `customer` adds
    // columns to the customer's row.
    void setUpBooks(const QVariantMap& customer = {});

    QVariant value(const QString& sql, const QVariantList& params = {}) { return f_->scalar(sql, params); }
    double number(const QString& sql, const QVariantList& params = {}) { return value(sql, params).toDouble(); }
    QVariant headerValue(qint64 invoice, const QString& column, bool taxFree = false);
    qint64 firstLine(qint64 invoice, bool taxFree = false);

    // The invoice entered through the data module, as the screen does.
    qint64 enter(const Inv& inv, bool taxFree = false);

    // A serial number in stock and in the store "Shop".
    void serialInStock(const QString& number, const QString& barcode = QStringLiteral("A1"));
    // A number of the item "A1" sold on the invoice's line.
    // A serial number sold on the line, marked as the book's.
    qint64 addSerial(qint64 invoice, qint64 line, const QString& number, bool taxFree = false);

    QStringList snapshot(const QStringList& tables, const QHash<QString, QStringList>& without = {})
    {
        return ::snapshot(db(), tables, without);
    }
};
