#pragma once

#include "ui/documentscreen.h"

#include "quotation.h"
#include "salesbook.h"
#include "ui/documentboxes.h"
#include "ui_orders.h"

#include <functional>
#include <memory>

class DatasetModel;
class DropPanel;
class QTimer;

// "Quotations" (also called customer orders): a quotation per customer, its
// lines with stores and serial numbers, locking, the advance payment, and
// turning it into a sales invoice. The quotation is the data module's
// current `Orders_Main` row; the screen stays on top of other windows.
class TOrders : public DocumentScreen, public Ui::TOrders {
    Q_OBJECT
public:
    explicit TOrders(QWidget* parent = nullptr);
    ~TOrders() override;

    // "Import  Quotation" of an invoice screen: the open quotations listed;
    // a double click adds the chosen one to that book's invoice.
    void pickFor(SalesBook book, qint64 invoice, std::function<void()> imported);

    Quotation& logic() { return *logic_; }

    // Controls, from orders.ui: BitBtn2 "&New Order"; Label3 "Customer" (F2,
    // the party list as its picker) and SpeedButton2 "X"; the header strip
    // Panel1; Edit4 item code and Edit8 item name over the item list DBGrid7
    // (ItemPanel); Label44 "Replace with Selected"; Edit6 find; Edit10 serial
    // (PnlSerial: DBGrid8 the line's serials, DBGrid9 those in stock, Image6,
    // BitBtn21 "Delete", Edit9 "Add New"); DBGrid1 the lines; DBGrid3 store
    // stock, DBGrid5 the customer's sales, DBGrid6 other quotations; the
    // tools BitBtn5 "Del", BitBtn10 "Del All", BitBtn16, BitBtn6, Label17,
    // BitBtn22, Button1, Button2, DBLookupComboBox1 and BitBtn17, BTnLock
    // (GrpBoxLock "Password"), DelvieryMode, BitBtn27 (GroupBox1 "Search"),
    // SpeedButton4, Button13, BitBtn15; BTNPayment, BitBtn4 "&Print",
    // CheckBox1, BitBtn24 (GroupBoxSend "Send to"), BitBtn26, BitBtn11
    // "SALES INVOICE", SalesInvoiceNT, BitBtn1 "E&xit".

protected:
    // The main menu's "Quotations" and the toolbar's "Customer Orders": the
    // open quotations, at the last one.
    MenuOpening fromMainMenu() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;
    void refresh() override;

private:
    void bind();
    void bindLists();
    void bindButtons();
    void refreshSide();
    void showState();
    void storeHeaderBox(QLineEdit* box, const QString& field);
    void addByCode();
    void replaceItem();
    void serialEntered();
    void showCustomers();
    void createItem();
    void stockSearch();
    void lockClicked();
    void unlock();
    void toInvoice(SalesBook book);
    void importChosen();
    void payment();
    void print();
    bool leaveLine(Quotation::LineExit exit);
    void showDeliveryColumns();

    std::unique_ptr<Quotation> logic_;
    DatasetModel* linesModel_ = nullptr;
    DropPanel* serialPanel_ = nullptr;
    DropPanel* lockPanel_ = nullptr;
    DropPanel* sendPanel_ = nullptr;
    QList<DocumentBox> headerBoxes_;
    QList<DocumentBox> totalBoxes_;

    // "Sal": opened by an invoice screen's import, which this is for.
    struct ImportTarget {
        SalesBook book = SalesBook::Taxed;
        qint64 invoice = 0;
        std::function<void()> imported;
    };
    std::optional<ImportTarget> importFor_;
};

