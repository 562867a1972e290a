#pragma once

#include "setup.h"
#include "ui/screen.h"
#include "ui_setup.h"

#include <functional>

class QComboBox;

// "Setup": the company profile and this workstation's settings, each box
// bound to a column of the company row or of the workstation row. Left
// through "Exit"; both rows are stored when it closes.
// The Properties tab's sales journal rebuild, asked for through
// WindowRequests: the core knows no sales invoices, the sales screens answer.
struct RebuildSalesJournal {
    Prompter* prompter = nullptr;
};

class TSetup : public Screen, public Ui::TSetup {
    Q_OBJECT
public:
    explicit TSetup(QWidget* parent = nullptr);
    ~TSetup() override;

    Setup& logic() { return logic_; }

    void BtnExitClick();
    void BtnSaveClick();
    void BtnResetAllRefClick();
    void BtnRefResetClick();


protected:
    // The company row read first when it is not yet.
    MenuOpening fromMainMenu() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void bind();
    void FormShow();
    void showChoices();
    void loadPicture(Setup::Picture picture, bool titleDialog);
    void chooseLabelFile(const QString& column);
    void fillLookup(QComboBox* box, const Setup::Choices& choices);

    Setup logic_;
    bool showing_ = false;  // boxes being filled from the rows, not typed
};
