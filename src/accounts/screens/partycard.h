#pragma once

#include "ui/screen.h"
#include "ui_importacclist.h"
#include "ui_partycard.h"

class QTimer;

// "Transactional Accounts": the party card on the current row of the shared
// party cursor `AccountsList`, opened by the party list's "Details".
class TAccountsList : public Screen, public Ui::TAccountsList {
    Q_OBJECT
public:
    explicit TAccountsList(QWidget* parent = nullptr);
    ~TAccountsList() override;

    // Controls, from partycard.ui: the contact block GroupBox1 (DBEdit1
    // "Acccount #", DBEdit2 name, DBEdit3 address, DBEdit4 phone, DBEdit5
    // TRN, DBEdit6 mobile, DBEdit7 e-mail, DBEdit8 WhatsApp, DBEdit9
    // shipment address, DBEdit10 "Creat By"); the account block GroupBox2
    // (DBEdit11 balance limit, DBLookupComboBox1 area, DBEdit12 due days,
    // DBEdit13 balance, DBLookupComboBox2 currency, DBLookupComboBox3
    // salesman, DBLookupComboBox4 VAT area, DBRadioGroup1 account type,
    // DBRadioGroup2 payment type, DBEdit14/DBEdit15 debit and credit,
    // Button1 "Update Areas"); DBRadioGroup3 the price list and DBEdit16 its
    // percentage; BitBtn1 "&New", BitBtn2 "&Delete", BitBtn3 "Save", BitBtn4
    // "Edit", BitBtn5 "&Exit", Button2 ":::", DBNavigator1 (NavFirst,
    // NavPrior, NavNext, NavLast).

    void BitBtn1Click();  // "&New"
    void BitBtn2Click();  // "&Delete"
    void BitBtn3Click();  // "Save"
    void BitBtn4Click();  // "Edit"
    void BitBtn5Click();  // "&Exit"
    void Button1Click();  // "Update Areas"
    void Button2Click();  // ":::"
    // The buttons follow the party cursor's state.
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillLists();
    QTimer* timer_ = nullptr;
};

// "Import Accounts ": customers or suppliers from "Accounts List.xls".
class TImportAccList : public Screen, public Ui::TImportAccList {
    Q_OBJECT
public:
    explicit TImportAccList(QWidget* parent = nullptr);
    ~TImportAccList() override;

    // Controls, from importacclist.ui: RadioGroup1 (RadioCustomers,
    // RadioSuppliers), BitBtn1 "Import", BitBtn2 "E&xit".

    void BitBtn1Click();  // "Import"
    void BitBtn2Click();  // "E&xit"

    // The folder the workbook is read from; the working directory unless
    // told otherwise (tests).
    QString folder;
};
