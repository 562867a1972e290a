#pragma once

#include <QString>
#include <QVariant>

class Connection;

// Posting accounts (`Sub_Accounts`) opened by code for what owns them:
// customers, suppliers, cash and bank accounts, expense heads.
namespace PostingAccounts {

// Opens a posting account named `name` under main account `main`, with side
// (`drcr`), type (`mainaccountytpe`) and group (`AccountTypeID`) copied from
// that main account (left empty when it does not exist), `SupCus` := `owner`
// (1 customer, 2 supplier, 3 cash or bank, 4 expense head) and the owner's
// tax number. Runs on the caller's connection, inside the caller's
// transaction. Returns the new account number.
qint64 open(Connection& c, qint64 main, const QString& name, int owner, const QVariant& trn = {});

} // namespace PostingAccounts
