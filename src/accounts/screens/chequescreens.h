#pragma once

#include "cheques.h"
#include "ui/screen.h"
#include "ui_cechktans.h"
#include "ui_cheksinfo.h"

#include <memory>

class DatasetModel;

// "Post Dated Cheques": received and issued cheques not yet cleared, the
// bank balances, and the clearance of a cheque whose day has come. Stays on
// top of the other windows.
class TCechkTans : public Screen, public Ui::TCechkTans {
    Q_OBJECT
public:
    explicit TCechkTans(QWidget* parent = nullptr);
    ~TCechkTans() override;

    Cheques::Register& chequeRegister() { return *register_; }

    void BitBtn8Click();   // "Clear", received cheque
    void BitBtn10Click();  // "Clear", issued cheque
    void BitBtn7Click();   // print the issued cheques
    // Where the print goes: empty, the preview; else this PDF file (tests).
    void setPrintFile(const QString& path) { printFile_ = path; }

protected:
    // The menu's "PDC", the toolbar's "PD Cheques" and the login.
    MenuOpening fromMainMenu() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void choose(Vouchers::Kind kind);
    void openVoucher(Vouchers::Kind kind);
    qint64 current(Vouchers::Kind kind);
    void showIssuedTotal();

    std::unique_ptr<Cheques::Register> register_;
    DatasetModel* receivedModel_ = nullptr;
    DatasetModel* issuedModel_ = nullptr;
    QString printFile_;
};

// "Post Dated Cheque": the issued cheques due within 3, 6 or 9 days set
// against the cash in all cash and bank accounts. Reads only; stays on top.
class TCheksInfo : public Screen, public Ui::TCheksInfo {
    Q_OBJECT
public:
    explicit TCheksInfo(QWidget* parent = nullptr);
    ~TCheksInfo() override;

    void Button1Click();  // the amounts for the horizon chosen

    Cheques::DueCheques& due() { return *due_; }

protected:
    MenuOpening fromMainMenu() override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Cheques::DueCheques> due_;
};

TCechkTans& cechkTans();
TCheksInfo& cheksInfo();
