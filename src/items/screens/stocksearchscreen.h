#pragma once

#include "stocksearch.h"
#include "ui/screen.h"
#include "ui_stocksearch.h"

#include <QDialog>
#include <functional>
#include <memory>

class DatasetModel;

// What a screen does with the item picked in the item search (writes it into
// its own document).
using ItemTaker = std::function<void(const PickedItem&)>;

// A document the item search has made current, for the window that shows it
// (answered through WindowRequests by the libraries that have those windows).
struct ShowDocument {
    DocumentWindow window = DocumentWindow::None;
    QWidget* opener = nullptr;  // windows not kept on top come up in front of it
};

// Asks for the window of a document made current; nothing for None.
void showDocumentWindow(DocumentWindow window, QWidget& opener);

// The item search "Item Search ": the stock enquiry and the shared item
// picker.
class TStock_Search : public Screen, public Ui::TStock_Search {
    Q_OBJECT
public:
    explicit TStock_Search(QWidget* parent = nullptr);
    ~TStock_Search() override;

    StockSearch& search() { return *search_; }

    // The search as a picker, opened as the menu opens it, in front of
    // `opener`: "Select", Enter or a double click on an item hands it to
    // `take`, and the search closes unless told to stay open (then each
    // "Select" hands the item again). Closed without a pick, `take` is
    // never called.
    enum class AfterPick { Close, StayOpen };
    void pickFor(QWidget& opener, ItemTaker take, AfterPick after = AfterPick::Close);

    // Controls, from stocksearch.ui: the
    // boxes Edit1 "Item Code", Edit4 "Part No./Barcode" with CheckBox1
    // "Partial", Edit3 "Item name", Edit5 "Substitute", Edit6 "Less Qty" with
    // SpeedButton1 ":::"; DBGrid1 the items, BitBtn1 "Select", BitBtn2
    // "Details", BitBtn5 "Refresh", BitBtn3 "Item Flow", BitBtn4 "Substitute",
    // BitBtn6 "Exit", SpeedButton2 printing the list; CheckBox2 the cost
    // columns; PageControl1 the histories: DBGrid2 purchases (Edit7 supplier
    // search), DBGrid3 sales (Edit8 customer search), DBGrid4-5 returns,
    // DBGrid6-7 tax-free purchases and sales; DBGrid8 open orders, DBGrid9
    // stores; DBText1-5 OB Qty, Substitute1, Menufacture/Brand, Location,
    // Catagory; StaticText1 the last barcode entered.

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn5Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void SpeedButton1Click();
    void CheckBox2Click();
    void openDocument(int list);  // a StockSearch::History

protected:
    // "Stock Enquiry": the lists read again, the histories empty until an
    // item is chosen; a minimized search comes back maximized.
    MenuOpening fromMainMenu() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showItem();
    void printGrid(const QString& title, QTableView* view);

    std::unique_ptr<StockSearch> search_;
    DatasetModel* items_ = nullptr;
    ItemTaker take_;
    AfterPick after_ = AfterPick::Close;
};

// The item search as the item picker of `opener`'s document.
void pickItem(QWidget& opener, ItemTaker take);

// A document line's "Stock Inquiry": the search opened as the main window's
// "Stock Enquiry" opens it, then the line's barcode written into the barcode
// box as if typed. Null when the user may not open the search.
TStock_Search* stockEnquiryFor(const QString& barcode);
