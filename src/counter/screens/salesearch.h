#pragma once

#include "ui/screen.h"

#include "salessearch.h"
#include "ui_salesearch.h"

#include <memory>

class DatasetModel;

// "Sales Search": the invoice finder of the invoice screens and the point
// of sale, on the shared invoice cursor. A double click or Enter in a grid
// closes it with the chosen invoice current.
class TSale_search : public Screen, public Ui::TSale_search {
    Q_OBJECT
public:
    explicit TSale_search(QWidget* parent = nullptr);
    ~TSale_search() override;

    SalesSearch& search() { return *search_; }

    // Controls, from salesearch.ui: DateTimePicker1-2 "From", "To", BitBtn2
    // ":::", Label4 "All Invoices", Edit1 number, Edit2 description, Edit3
    // customer name, DBGrid2 the invoices, DBGrid1 their lines, the
    // navigator, Total, paid, Balance, BtnCal "Calculate Total", BitBtn1
    // "Exit".

    void BitBtn2Click();
    void BtnCalClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<SalesSearch> search_;
};
