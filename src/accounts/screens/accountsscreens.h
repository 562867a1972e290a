#pragma once

// The books' screens, each created on first use and kept until the program ends.

class TAccountsList2;
class TAccount_Add;
class TAccounts;
class TAccountsList;
class TImportAccList;

TAccountsList2& accountsList2();
TAccount_Add& accountAdd();
TAccounts& accounts();
TAccountsList& accountsList();
TImportAccList& importAccList();

// Deletes the screens created so far (tests rebuild the data module the
// screens are bound to).
void destroyAccountsScreens();
