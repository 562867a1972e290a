#pragma once

#include "document.h"
#include "salesposting.h"

#include <QString>
#include <functional>
#include <optional>

class Connection;
class DataModule;
class Prompter;

// A sale at the counter, on the shared sales datasets `Sales_Main` and
// `Sales_Details` filtered to this workstation (`CompanyLoc.POSName`): the
// data module's sales rules compute every amount when a row is stored.
// Everything the point-of-sale screen does runs here without a window.
// A sale may change while it is open (`Save1` not 1): editable().
class PosSale : public Document {
public:
    PosSale(DataModule& dm, Prompter& prompter);
    static DocumentShape shapeOf(DataModule& dm);

    // The screen's own lists, so that searching here moves no other
    // screen's cursor: the quick tiles (`production_item` 1) and the
    // item-name search.
    Dataset QuickItems;
    Dataset ItemList;
    SteppedSearch itemListSearch;  // fills ItemList as the name box is typed into
    // Showing the screen: the tiles read again.
    void openQuickItems();
    // The item-name box: names containing the text, or starting with it
    // when "Partial" is off; false (the list closes) for an empty box.
    bool filterItems(const QString& typed, bool partial);
    // The barcode of the item list's row, the list first filled as typed.
    QString listedBarcode(int row);

    int station() const;

    // From the main menu: the item lists read again, and this workstation's
    // sales at the latest one.
    void openFromMainMenu() override;
    // This workstation's sales, sorted by number, at the latest one.
    void openStation();
    // The station's list read again, standing on the sale.
    bool standOn(qint64 sale) override;
    // Shown on the sale another screen made current: its lines.
    void openOnCurrentSale();
    // Closing the screen: the shared sales list is no longer this
    // workstation's alone.
    void close();

    // "F1: New": a new header, always (an empty sale is not re-used).
    qint64 startSale();

    // The add button ":::", a quick tile, the item list, the item search:
    // a second scan of a barcode adds 1 to its line. Refused silently on a
    // stored sale or an empty box; an unknown barcode shows `notFound`.
    bool addBarcode(const QString& typed, const QString& notFound = QStringLiteral("Item Not Found"));
    // The quantity and price boxes on the current line: whole numbers only.
    bool setQuantity(const QString& typed);
    bool setPrice(const QString& typed);
    // The lines grid stores the line being edited, with the header's sums.
    void storeLine() override;
    // "&Del One", "Del &All", after their questions.
    bool deleteLine();
    bool deleteAll();

    // A double click on a customer (`AccountsList.Id`).
    bool chooseCustomer(qint64 partyId);
    // "X": back to the first customer party, paying cash.
    bool cashCustomer();
    // The payment-kind radio: 0 cash, 1 credit, 2 card.
    bool setPaymentKind(int cash);
    // The invoice-number box.
    bool findSale(const QString& typed);

    enum class Payment { Refused, ClosedEmpty, Shown };
    // The item-details box: an item by its barcode, as the item file holds
    // it now; nothing for an unknown barcode.
    struct ItemDetails {
        qint64 lineno = 0;
        double qty = 0, salesPrice = 0;
        QString name, category, barcode;
    };
    std::optional<ItemDetails> itemDetails(const QString& barcode);
    // The item of the current line.
    std::optional<ItemDetails> lineItem();
    // The item-details box: the item's barcode changed after the question,
    // in the item and in everything that refers to it by barcode; an empty
    // barcode or another item's is refused.
    bool saveItemBarcode(qint64 itemLineno, const QString& barcode);

    // "F2:&Save": an empty sale is closed without posting; otherwise the
    // payment box shows.
    Payment openPayment();
    // "O-Discount" Enter: the header stored with the extra discount.
    void setOtherDiscount(double amount);
    // The read-only boxes' Enter: the header stored, so that its net amount
    // is the header rule's (VAT and round-off included).
    void storeTotals();
    double netAmount() const;

    enum class Saved { Stopped, Refused, Posted, Failed };
    // "Save/Print": the header stored first, then stock, store stock,
    // drawer, party and journal in one transaction; once posted, `posted`
    // lets the screen show the sale closed while the question "Print
    // Invoice " is asked; after it `print` prints the receipt of the sale;
    // then the next sale starts when this one is stored.
    Saved save(const std::function<void(qint64 sale)>& print = {}, const std::function<void()>& posted = {});

    // "Edit Inv": the checks, then `askPassword` (nothing: the cashier
    // gave up) and the sales un-posting; the list stays this workstation's.
    bool reopen(const std::function<std::optional<QString>()>& askPassword);

protected:
    QString listFilter() const override;

private:
    void zeroTotals();
    void stampSeller();
    void resum();
    // A new header on the station's list as it was just read; the item
    // list is opened again unfiltered unless the caller just did so.
    qint64 newSale(bool itemsJustRead = false);
    void readItemsAgain();
    bool setLineWhole(const QString& field, const QString& typed);

    DataModule& dm_;
};
