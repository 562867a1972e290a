#pragma once

#include "chart.h"
#include "ui/screen.h"
#include "ui_chartofaccounts.h"

#include <memory>

class DatasetModel;
class DropPanel;
class QTimer;

// "Chart of Accounts": groups, main accounts and posting accounts on the
// first tab, the default accounts of `AccountsSetup` on the second, each
// role typed or picked from the posting-account or main-account picker.
class TAccounts : public Screen, public Ui::TAccounts {
    Q_OBJECT
public:
    explicit TAccounts(QWidget* parent = nullptr);
    ~TAccounts() override;

    // Controls, from chartofaccounts.ui: DBGrid1 groups, DBGrid2 main
    // accounts, DBGrid3 posting accounts, BitBtn1 "Edit", BitBtn2 "Delete",
    // Button1 ":::", Button2 "Update Account Type", BitBtn3 "&Close"; on the
    // setup tab a box DB<column> and a button Btn<column> per role,
    // BitBtn4 "Import Accounts List from Excle";
    // Panel1 the posting-account picker (Edit2 its search, DBGrid4), Panel2
    // the main-account picker (DBGrid5).

    void DBGrid1DblClick();  // a main account under the group
    void DBGrid2DblClick();  // a posting account under the main account
    void BitBtn1Click();     // "Edit"
    void BitBtn2Click();     // "Delete"
    void Button1Click();     // ":::"
    void Button2Click();     // "Update Account Type"
    void BitBtn3Click();     // "&Close"
    void BitBtn4Click();     // the accounts import
    // The button beside a role: its picker, for that role.
    void showPicker(const QString& key);
    // The key of the role a picker is open for; empty when none is.
    QString pickerRole() const { return role_ ? QString::fromLatin1(role_->key) : QString(); }
    void Edit2Change();      // the posting-account picker's search
    void DBGrid4DblClick();  // posting account picked
    void DBGrid5DblClick();  // main account picked

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;

private:
    void setNameEditable(bool on);
    void pick(Dataset& list);
    void hidePickers();
    DatasetModel* groups_ = nullptr;
    DatasetModel* mains_ = nullptr;
    DatasetModel* postings_ = nullptr;
    std::unique_ptr<Chart::AccountPickers> pickers_;
    const Chart::SetupRole* role_ = nullptr;  // the role a picker is open for
    DropPanel* panel1_ = nullptr;
    DropPanel* panel2_ = nullptr;
    QTimer* searchPause_ = nullptr;
    QHash<qint64, QString> typeNames_;
};
