#pragma once

#include "smssend.h"
#include "ui/screen.h"
#include "ui_smssend.h"

// "Send WthasApp": queues announcements, balance messages and files for
// customers in the WhatsApp outbox. Stays on top, centred on the main window.
class TSMSSend : public Screen, public Ui::TSMSSend {
    Q_OBJECT
public:
    explicit TSMSSend(QWidget* parent = nullptr);
    ~TSMSSend() override;

    SmsSend& logic() { return logic_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BtnFileSelectClick();

    SmsSend logic_;
};
