#pragma once

#include "salessummary.h"
#include "ui/reportscreen.h"
#include "ui_salessummary.h"

#include <QTimer>
#include <functional>

class DatasetModel;

// "Sales Summary": the period's sales invoices under a payment filter with
// their totals; "Print", Excel, "Print Invoice", and a double click that
// opens the invoice. Opened by a receipt or journal voucher it is that
// voucher's invoice picker: the code word shows on the top panel and a
// double click hands the invoice to the voucher. The picker ends whenever
// the window closes. It stays on top and is never modal.
class TSales_Transection_Menu : public ReportScreen, public Ui::TSales_Transection_Menu {
    Q_OBJECT
public:
    explicit TSales_Transection_Menu(QWidget* parent = nullptr) : TSales_Transection_Menu(SalesBook::Taxed, parent) {}
    ~TSales_Transection_Menu() override;

    // Controls, from salessummary.ui: Select (the code word), DateTimePicker1
    // "From", DateTimePicker2 "To", RadioGroup1 the payment filters Kind0
    // ... Kind4, BtnRefresh "Refresh", SearchBox1 customer name, SearchBox2
    // invoice number, DBGrid1 the invoices, the totals total, Discount, Vat,
    // Gtotal, Paid, Balance, CheckBox2 "Print Item Code", CheckBox1 "All",
    // BitBtn1 "Print", BitBtn18 Excel, BitBtn2 "Print Invoice", BitBtn3 "Exit".

    SalesSummary& summary();

    // The toolbar's "Sales Summary": a browser, no voucher.
    void browse();
    // A voucher's "Recive in Sale Invoice" / "Receive in Sales Invoice":
    // `take` gets the double-clicked invoice; true closes the summary,
    // false (the voucher refused the line) leaves it open.
    using Take = std::function<bool(const Vouchers::PickedInvoice&)>;
    void pickFor(Vouchers::Kind kind, Take take, QWidget* opener = nullptr);
    bool picking() const { return bool(take_); }

    void refresh();
    void rowDoubleClicked();
    void printInvoices();

protected:
    TSales_Transection_Menu(SalesBook book, QWidget* parent);
    MenuOpening fromMainMenu() override;
    void hideEvent(QHideEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;

private:
    void opening();
    void search(SalesSummary::Box box, const QString& typed);
    void showTotals();

    SalesBook book_;
    DatasetModel* rows_ = nullptr;
    Take take_;
    QTimer typing_;
};

// "Sales Summary NT": the same on the tax-free book; it picks for no voucher.
class TSales_Transection_MenuNT : public TSales_Transection_Menu {
    Q_OBJECT
public:
    explicit TSales_Transection_MenuNT(QWidget* parent = nullptr);
};

TSales_Transection_Menu& salesSummaryScreen();
TSales_Transection_MenuNT& salesSummaryScreenNT();
void destroySalesSummaryScreens();
