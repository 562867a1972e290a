#pragma once

#include "ui/reportscreen.h"
#include "ui_daybook.h"

namespace DayBook {
class DayBookMenu;
}
class DatasetModel;

// "Day Book": the period's documents, cash and bank movements and expenses
// by block, for one user or all; printed, saved as PDF; a double click opens
// the document behind a row.
class TTranAccRepMenu : public ReportScreen, public Ui::TTranAccRepMenu {
    Q_OBJECT
public:
    explicit TTranAccRepMenu(QWidget* parent = nullptr);
    ~TTranAccRepMenu() override;

    void refresh();  // "Refresh"
    void searchRows(QLineEdit* box);
    void openRow();

protected:
    // The main window's "Day Book": "Sales" and "Cash" ticked, today, built.
    MenuOpening fromMainMenu() override;
    void closeEvent(QCloseEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;

private:
    DayBook::DayBookMenu& dayBook();

    DatasetModel* rows_ = nullptr;
};

TTranAccRepMenu& dayBookScreen();
