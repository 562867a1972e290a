#pragma once

#include "parties.h"
#include "ui/screen.h"
#include "ui_newparty.h"
#include "ui_partylist.h"

#include <QPointer>
#include <functional>
#include <optional>

class DatasetModel;
class QComboBox;
class QTimer;

// What a screen does with the party picked in the list (writes it into its
// own document).
using PartyTaker = std::function<void(const Parties::Picked&)>;

// "Accounts List": the customers and suppliers of the shared party cursor
// `AccountsList`, searched by name, mobile or account number; the party
// picker of other screens.
//
// Picking a party from another screen:
//     pickParty(*this, [this](const Parties::Picked& p) { ... });
// shows the list in front of that screen; a double click (or Enter) on a
// party hands it to the taker and closes the list. Opened from the main
// menu, a double click does nothing. Run the party-balance recompute first
// where balances matter.
class TAccountsList2 : public Screen, public Ui::TAccountsList2 {
    Q_OBJECT
public:
    explicit TAccountsList2(QWidget* parent = nullptr);
    ~TAccountsList2() override;

    // Controls, from partylist.ui: Edit1 the name search, Edit2 the mobile
    // search, Edit3 the account number (Enter finds it), DBGrid1 the parties,
    // BitBtn1 "Add New Account", BitBtn2 "Details", BitBtn3 "Close".

    // The list in front of `opener`, whose screen takes the party picked.
    void pickFor(QWidget& opener, PartyTaker take);

    void Edit1Change();  // the name search, once typing pauses
    void Edit2Change();  // the mobile search, once typing pauses
    void Edit3KeyPress();  // Enter in the number box
    void DBGrid1DblClick();
    void BitBtn1Click();  // "Add New Account"
    void BitBtn2Click();  // "Details"
    void BitBtn3Click();  // "Close"

    // The searches wait this long after the last key, so that a name typed
    // quickly reads the list once.
    static constexpr int SearchPauseMs = 150;
    // Runs a search still waiting for its pause.
    void flushSearch();

protected:
    // The main menu's entry: every party, for no caller.
    MenuOpening fromMainMenu() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;

private:
    void search(const QString& filter);
    DatasetModel* model_ = nullptr;
    QTimer* pause_ = nullptr;
    QLineEdit* pending_ = nullptr;  // the search box waiting for its pause
    PartyTaker take_;
    QPointer<QWidget> opener_;  // a taker whose screen is gone is not called
};

// The party list as the party picker of `opener`'s document.
void pickParty(QWidget& opener, PartyTaker take);

// "Add New Account": a new customer or supplier with its posting account.
// Shown modally by the party list and card and by the document screens.
//
// From a document screen:
//     if (const auto id = addNewParty(Parties::Customer)) { ... }
// The new party is then the current row of `AccountsList`; left without
// saving, `AccountsList` stays where it was.
class TAccount_Add : public Screen, public Ui::TAccount_Add {
    Q_OBJECT
public:
    explicit TAccount_Add(QWidget* parent = nullptr);
    ~TAccount_Add() override;

    // Controls, from newparty.ui: Edit1 "Business Name", Edit2 "Address",
    // Edit3 "Mobile/Phone #", Edit4 "Email Address", Edit5 "TRN #",
    // DBLookupComboBox1 "VAT Area", DBLookupComboBox2 "Area",
    // DBLookupComboBox3 "Salesman", ComboBox1 "Currency", Edit6 "WhatsApp #",
    // Edit7 "Balance  Limit", Edit8 "No. Due Days", the radio groups AccType
    // (AccTypeSupplier, AccTypeCustomer) and PaymentType (PaymentTypeCash,
    // PaymentTypeCredit), BitBtn1 "Save", BitBtn2 "Exit".

    // Shows the dialog modally with the account type preset (NoKind: as the
    // last use left it); the new party's `Id` once saved.
    std::optional<qint64> addFor(Parties::Kind preset);

    void BitBtn1Click();  // "Save"
    void BitBtn2Click();  // "Exit"

    // The party saved by the last "Save", if any.
    std::optional<qint64> created() const { return created_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;

private:
    void fillLists();
    std::optional<qint64> created_;
};

// A drop-down of choices by key, an empty entry first (ui/boundcontrols.h,
// setChoices).
void fillChoices(QComboBox* box, const QList<Parties::Choice>& choices);

// The new-party dialog, modal, with the kind preset.
std::optional<qint64> addNewParty(Parties::Kind preset);
