#pragma once

#include "datamodule.h"
#include "prompter.h"
#include "testdb.h"

#include <QHash>
#include <QTemporaryDir>
#include <functional>
#include <initializer_list>
#include <memory>

// A data module on a fresh business database (the backend under test) and a
// fresh workstation file, created as a new workstation's are, with a user
// "Admin" holding every right logged in on workstation 1 and a scripted
// prompter recording the messages.
class CoreFixture {
public:
    explicit CoreFixture(const QString& backend);
    ~CoreFixture();

    DataModule& dm() { return sdata(); }
    Connection& db() { return sdata().VaredizovADO; }
    ScriptedPrompter& prompter() { return prompter_; }
    TestDatabase& database() { return *database_; }

    // Switches one right of the logged-in user.
    void setRight(const QString& right, bool on);
    // Sets columns of the business company row (SalesTaxt, roundofftype ...)
    // and reopens the Company dataset so the rules see them.
    void setCompany(const QVariantMap& values);
    // Plain SQL helpers: rows written this way run no rules.
    void exec(const QString& sqlWithBraces, const QVariantList& params = {});
    QVariant scalar(const QString& sqlWithBraces, const QVariantList& params = {});
    // Inserts a row by column names; returns the new key (or 0).
    qint64 insertRow(const QString& table, const QVariantMap& values);
    // Ledger accounts named by role ("Counter", "Vat", ...), each at its own
    // chart position: main account 101, 102 ... and type 201, 202 ... in the
    // order given, debit and credit sides taking turns. Role -> account number.
    QHash<QString, qint64> addLedgerAccounts(std::initializer_list<const char*> roles);
    // A posting account under main account 7 (debit side) for parties of
    // kind `supCus` (1 customer, 2 supplier, 3 cash); its number.
    qint64 addPostingAccount(const QString& title, int supCus);
    // `account` as the counter cash: of the default accounts (their row made
    // when there is none) and of the cash account "Counter".
    void useCounterCash(qint64 account);
    // A row entered through a dataset as a screen does: insert, fill,
    // store, so the dataset's rules run. The stored row's `key`, or null
    // when the store is refused.
    static QVariant store(Dataset& ds, const QVariantMap& values, const QString& key);

private:
    std::unique_ptr<TestDatabase> database_;
    QTemporaryDir workdir_;
    ScriptedPrompter prompter_;
};

// A prompter that does something of its own, once, when it is asked to
// confirm: another workstation acting between this one's checks and its
// writes.
class InterruptingPrompter : public ScriptedPrompter {
public:
    std::function<void()> onConfirm;
    bool confirm(const QString& text) override
    {
        if (onConfirm) {
            auto once = std::move(onConfirm);
            onConfirm = nullptr;
            once();
        }
        return ScriptedPrompter::confirm(text);
    }
};

// Every row of the tables in key order, without the columns named for a
// table. A table whose key is left out is compared as a set of rows: rows
// put back get new keys.
QStringList snapshot(Connection& db, const QStringList& tables, const QHash<QString, QStringList>& without = {});

// Runs an action with a write failure injected at its first, second ...
// write until it gets through. After each failure the action must have said
// so (`failed` returns true) and the tables must be as they were; the
// number of failures is returned (0 when a check failed).
int failEveryWrite(Connection& db, const QStringList& tables, const std::function<bool()>& failed);
