#pragma once

#include "purchasedocument.h"
#include "ui/documentscreen.h"

#include <optional>

class QKeyEvent;
class QLineEdit;

// What the purchase invoice and purchase order windows show and do alike
// over their PurchaseDocument: the header's boxes, supplier, dates, payment
// and VAT kind; the stores; the line grid's row numbers; the current line's
// item (`Panel7`) and its history lists; the search group and navigator;
// deleting lines and the stock enquiry. `Form` is the window's Designer
// form: both forms name these controls alike, so a control renamed in one
// of them fails the build here.
template <class Form>
class PurchaseWindow : public DocumentScreen, public Form {
public:
    void BitBtn10Click();  // "One"
    void BitBtn12Click();  // "X": back to a cash document
    void BitBtn14Click();  // "All"
    void BitBtn15Click();  // "F3:Supplier   "
    void BitBtn17Click();  // "Select Store": the header's store on every line
    void BtnStockClick();  // "Stock Enquity"

protected:
    // The form is set up here; the family's window then makes its document
    // and hands it to attachPurchase().
    PurchaseWindow(QWidget* parent, Qt::WindowFlags flags);

    // The window follows the document; the shared controls are bound and wired.
    void attachPurchase(PurchaseDocument& document);
    PurchaseDocument& purchase() const { return *purchase_; }

    // The line grid's columns after its "No" (the line's place, 1, 2 ...),
    // which is column 0.
    DatasetModel* setUpNumberedLines(QList<DatasetModel::Column> columns, LineGridLook look = {});

    // The store list of the header, read again.
    void fillStores();
    // The line being edited stored, as before every action that leaves it.
    void storeLine();
    // The dates, what may be typed into while the document is open, the
    // current line's item and its history.
    void refreshPurchase();
    // The current line's item in the item panel.
    void showItemPanel();
    // The price columns of the line grid shown by the right `pprice`.
    void showPriceColumns(int first, int last);

    // Enter in a date stores it and goes on to the supplier; Esc in the
    // line grid stores the line and goes back to the item box. True when
    // handled and the control must not see the key; none when not theirs.
    std::optional<bool> purchaseKeys(QWidget* receiver, QKeyEvent* key);

private:
    PurchaseDocument* purchase_ = nullptr;
};
