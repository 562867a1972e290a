/*
 * Drives the point-of-sale screen with simulated key presses and checks both what it shows and
 * what is stored. init() builds fresh books with two items, A1 at 150 and H1 at 100, starts a sale
 * and puts a recorder in place of the receipt printer, so printed_ collects what would have gone
 * to paper. The tests scan into Edit2, open the payment box with F2, type the cash into Edit3 and
 * confirm on BitBtn5, which posts the sale. Questions and messages go to a scripted prompter.
 * cleanup() takes the screens down before it releases the fixture.
 */
#include "countercommands.h"
#include "counterscreens.h"
#include "datamodule.h"
#include "dataset.h"
#include "mainmenu.h"
#include "possale.h"
#include "reportwindows.h"
#include "rights.h"
#include "salesfixture.h"
#include "screens/invoicecash.h"
#include "session.h"
#include "testdb.h"
#include "typing.h"

#include <QApplication>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

// The point-of-sale screen walked with the keyboard, as a cashier works:
// scans into the barcode box, F12 for the quantity, F2, the cash, Enter.
class TestInvoiceCash : public SalesBookTest {
    Q_OBJECT
public:
    using SalesBookTest::SalesBookTest;

private:
    // Not owned: it points at the screen that invoice_Cash() hands out, and is good only between
    // init() and cleanup().
    TInvoice_Cash* pos_ = nullptr;
    QStringList printed_;  // "cash|change" per receipt
    // The screen's own printReceipt, saved by init() before the recorder replaces it, so that one
    // test can put it back and go through real printing.
    std::function<void(const QString&, const QString&)> realPrint_;

    void key(QWidget* w, Qt::Key k) { QTest::keyClick(w, k); }
    void type(QWidget* w, const QString& text) { TestTyping::typeInto(w, text); }
    // The keys are sent straight to Edit2, wherever the focus is, so a scan works even when the
    // test has left the cursor in another box.
    void scan(const QString& barcode)
    {
        type(pos_->Edit2, barcode);
        key(pos_->Edit2, Qt::Key_Return);
    }
    // Looks the amount up by sale number instead of reading a widget, so it still works once the
    // screen has moved on to the next sale.
    double net(qint64 sale) { return headerValue(sale, QStringLiteral("Net_Amount")).toDouble(); }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // Items, rights and station are in place before the sale is started, and the prompter and
    // recorder before any key is pressed. A failed check here keeps the test function from
    // running.
    void init()
    {
        setUpBooks();
        // Both items cost 60 and carry 5 % VAT, so only the price tells them apart: one A1 comes
        // to 157.50 with VAT and one H1 to 105.00, the figure several tests below build on.
        for (const auto& [barcode, price, vat] : {std::tuple{"A1", 150.0, 5.0}, std::tuple{"H1", 100.0, 5.0}})
            f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QString::fromLatin1(barcode)},
                                                    {QStringLiteral("Arabic_Name"), QStringLiteral("ITEM ") + QString::fromLatin1(barcode)},
                                                    {QStringLiteral("Unit_Prince"), 60.0}, {QStringLiteral("VAT"), vat},
                                                    {QStringLiteral("Sales_Price"), price}, {QStringLiteral("Qty"), 50.0},
                                                    {QStringLiteral("production_item"), 1}});
        f_->setRight(QStringLiteral("Salesnostock"), true);
        setStation(*f_, {{QStringLiteral("POSName"), 1}});
        printed_.clear();
        pos_ = &invoice_Cash();
        pos_->setPrompter(prompter());
        // Must come before the next assignment. The other way round the recorder itself would be
        // saved, and the preview test would never open its window.
        realPrint_ = pos_->printReceipt;
        pos_->printReceipt = [this](const QString& cash, const QString& change) { printed_ << cash + u'|' + change; };
        pos_->sale().openStation();
        pos_->sale().startSale();
        pos_->show();
        QVERIFY(QTest::qWaitForWindowExposed(pos_));
    }

    void cleanup()
    {
        // pos_ stays null when setup stopped before the screen was fetched.
        if (pos_)
            pos_->hide();
        destroyCounterScreens();
        pos_ = nullptr;
        f_.reset();
    }

    void cashierSale()
    {
        const qint64 sale = pos_->sale().current();
        scan(QStringLiteral("A1"));
        scan(QStringLiteral("A1"));
        scan(QStringLiteral("H1"));
        // Three scans make two lines: the second A1 raises the quantity of the first to 2.
        QCOMPARE(dm().Sales_Details.recordCount(), 2);
        // F12 works on the line scanned last, H1, and Return walks from quantity to price and back
        // to the barcode box. H1 goes from 1 at 100 to 3 at 90 while A1 keeps its 2 at 150.
        key(pos_->Edit2, Qt::Key_F12);
        QVERIFY(pos_->Edit5->hasFocus());
        type(pos_->Edit5, QStringLiteral("3"));
        key(pos_->Edit5, Qt::Key_Return);
        QVERIFY(pos_->Sprice->hasFocus());
        type(pos_->Sprice, QStringLiteral("90"));
        key(pos_->Sprice, Qt::Key_Return);
        QVERIFY(pos_->Edit2->hasFocus());
        // 2 x 150 and 3 x 90, 5 % VAT: 570 + 28.5
        QCOMPARE(net(sale), 598.5);
        QCOMPARE(pos_->DBText3->text(), QStringLiteral("598.50"));

        key(pos_->Edit2, Qt::Key_F2);
        QVERIFY(pos_->GroupBox1->isVisible());
        QCOMPARE(pos_->Edit3->text(), QStringLiteral("598.50"));
        QVERIFY(pos_->Edit3->hasFocus());
        // F2 has filled the box with the total, so that text is selected for the typing to replace
        // it. The change follows the typed text before Return is pressed: 600 - 598.50 = 1.50.
        pos_->Edit3->selectAll();
        type(pos_->Edit3, QStringLiteral("600"));
        QCOMPARE(pos_->Edit4->text(), QStringLiteral("1.50"));
        key(pos_->Edit3, Qt::Key_Return);
        QVERIFY(pos_->BitBtn5->hasFocus());
        // While the receipt is asked for, the sale shows as posted: closed,
        // its lines and payment kind no longer to be changed.
        struct Watching : ScriptedPrompter {
            // Has to be set before the first question, since calling an empty std::function
            // throws. The override looks at the screen first and then lets the scripted base
            // answer, so watching does not alter the outcome.
            std::function<void(const QString&)> asked;
            bool confirm(const QString& text) override
            {
                asked(text);
                return ScriptedPrompter::confirm(text);
            }
        } watching;
        QStringList shownWhenAsked;
        watching.asked = [&](const QString& text) {
            // The three digits are the enabled states of DBGrid1, RadioCash and BitBtn8 in that
            // order: "001" means the first two are locked and the button is live.
            shownWhenAsked << text + u'|' + pos_->Label2->text() + u'|' + QString::number(pos_->DBGrid1->isEnabled())
                                  + QString::number(pos_->RadioCash->isEnabled()) + QString::number(pos_->BitBtn8->isEnabled());
        };
        pos_->setPrompter(watching);
        key(pos_->BitBtn5, Qt::Key_Return);
        // The screen goes on using the object it was given, so the shared prompter is put back
        // before the local one goes out of scope.
        pos_->setPrompter(prompter());
        QCOMPARE(shownWhenAsked, QStringList{QStringLiteral("Print Invoice |Closed|001")});
        QCOMPARE(headerValue(sale, QStringLiteral("Save1")).toInt(), 1);
        QCOMPARE(printed_, QStringList{"600|1.50"});
        QVERIFY(!pos_->GroupBox1->isVisible());
        // Posting ends with the next sale already started, so the stored one can only be reached
        // through the number taken at the top of the test.
        QVERIFY(pos_->sale().current() > sale);
        QCOMPARE(pos_->Label2->text(), QStringLiteral("Open"));
    }

    // The sale's money reads as on the sales screen and the printed
    // invoice: 326.50 with 5 % VAT is 342.825, shown 342.83.
    void moneyShowsAsEverywhere()
    {
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("M1")},
                                                {QStringLiteral("Arabic_Name"), QStringLiteral("ITEM M1")},
                                                {QStringLiteral("Unit_Prince"), 60.0}, {QStringLiteral("VAT"), 5.0},
                                                {QStringLiteral("Sales_Price"), 326.5}, {QStringLiteral("Qty"), 50.0},
                                                {QStringLiteral("production_item"), 1}});
        scan(QStringLiteral("M1"));
        QCOMPARE(pos_->DBText3->text(), QStringLiteral("342.83"));
        QCOMPARE(pos_->DBEdit13->text(), QStringLiteral("342.83"));
        key(pos_->Edit2, Qt::Key_F2);
        QCOMPARE(pos_->Edit3->text(), QStringLiteral("342.83"));
        // The change is worked out on the total shown: paying it gives none.
        for (const auto& [cash, change] : {std::pair{"350", "7.17"}, std::pair{"342.83", "0.00"}}) {
            // 350 - 342.83 = 7.17, where the unrounded 342.825 would leave 7.175; paying 342.83
            // exactly would then leave half a cent instead of 0.00.
            pos_->Edit3->selectAll();
            type(pos_->Edit3, QString::fromLatin1(cash));
            QCOMPARE(pos_->Edit4->text(), QString::fromLatin1(change));
        }
        key(pos_->Edit3, Qt::Key_Escape);
        // Thousands separated as on the sales screen; the cash box keeps the
        // amount to type over as it stands.
        for (int more = 0; more < 3; ++more)
            scan(QStringLiteral("M1"));
        // Four units are 1,306.00 plus 65.30 VAT. Rounding each unit first would give 4 x 342.83 =
        // 1,371.32, so this also pins down that rounding comes after the sum.
        QCOMPARE(pos_->DBText3->text(), QStringLiteral("1,371.30"));
        QCOMPARE(pos_->DBEdit13->text(), QStringLiteral("1,371.30"));
        key(pos_->Edit2, Qt::Key_F2);
        QCOMPARE(pos_->Edit3->text(), QStringLiteral("1371.30"));
        key(pos_->Edit3, Qt::Key_Escape);
    }

    // F1 refuses an empty sale; F2 does nothing on one; Esc closes the
    // payment box; an unknown barcode is named and the box emptied.
    void keysOnAnEmptySale()
    {
        const qint64 sale = pos_->sale().current();
        key(pos_->Edit2, Qt::Key_F1);
        key(pos_->Edit2, Qt::Key_F2);
        QCOMPARE(pos_->sale().current(), sale);
        QVERIFY(!pos_->GroupBox1->isVisible());
        scan(QStringLiteral("NOPE"));
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Item not found"});
        QVERIFY(pos_->Edit2->text().isEmpty());
        scan(QStringLiteral("H1"));
        key(pos_->Edit2, Qt::Key_F2);
        QVERIFY(pos_->GroupBox1->isVisible());
        key(pos_->Edit3, Qt::Key_Escape);
        QVERIFY(!pos_->GroupBox1->isVisible());
        // Now that the sale has a line, the same F1 leaves it unpaid and starts another, so the
        // number rises.
        key(pos_->Edit2, Qt::Key_F1);
        QVERIFY(pos_->sale().current() > sale);
    }

    // Each key is captioned once: F12 is the quantity box's, not the exit's.
    void keyCaptions()
    {
        // Labels and buttons go into one list, so the comparison fails both when the caption is
        // missing and when a second control claims F12.
        QStringList f12;
        for (QLabel* label : pos_->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("F12")))
                f12 << label->text();
        for (QPushButton* button : pos_->findChildren<QPushButton*>())
            if (button->text().startsWith(QStringLiteral("F12")))
                f12 << button->text();
        QCOMPARE(f12, QStringList{"F12: Qty"});
        QCOMPARE(pos_->Label17->text(), QStringLiteral("Alt+X: Exit"));
    }

    // A counter without a printer gets the receipt in the preview window,
    // which prints elsewhere and writes the PDF.
    void receiptWithoutPrinterIsPreviewed()
    {
        if (!printerFor(QString()).isEmpty())
            QSKIP("a printer is set up on this machine");
        installReportWindows();
        pos_->printReceipt = realPrint_;
        const qint64 sale = pos_->sale().current();
        scan(QStringLiteral("H1"));
        key(pos_->Edit2, Qt::Key_F2);
        // Nothing is typed: the total that F2 put into the cash box is taken as the cash paid.
        key(pos_->Edit3, Qt::Key_Return);
        QString shown;
        // Queued before the key press because the preview is modal: the press does not return
        // until the dialog closes, so the timer has to fire inside the dialog's own event loop.
        // Another modal window is closed too and leaves `shown` empty, which fails the test
        // instead of hanging it.
        QTimer::singleShot(0, pos_, [&shown] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(modal)) {
                shown = preview->windowTitle();
                preview->reject();
            } else if (modal) {
                modal->close();
            }
        });
        key(pos_->BitBtn5, Qt::Key_Return);
        QCOMPARE(headerValue(sale, QStringLiteral("Save1")).toInt(), 1);
        QCOMPARE(shown, QStringLiteral("POS Recipt"));
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Error), QStringList{});
    }

    // Enter in a read-only amount box takes the net amount as the header
    // rule computes it, VAT included; the extra discount moves the change.
    void paymentBoxFollowsTheNet()
    {
        const qint64 sale = pos_->sale().current();
        scan(QStringLiteral("H1"));
        key(pos_->Edit2, Qt::Key_F2);
        pos_->Edit3->selectAll();
        type(pos_->Edit3, QStringLiteral("120"));
        // Return in this box brings the change up to date with the net, 120 - 105 = 15, and sends
        // the focus back to the cash.
        pos_->DBEdit3->setFocus();
        key(pos_->DBEdit3, Qt::Key_Return);
        QCOMPARE(net(sale), 105.0);
        QCOMPARE(pos_->Edit4->text(), QStringLiteral("15.00"));
        QVERIFY(pos_->Edit3->hasFocus());

        key(pos_->Edit3, Qt::Key_Up);
        QVERIFY(pos_->DBEdit12->hasFocus());
        pos_->DBEdit12->selectAll();
        type(pos_->DBEdit12, QStringLiteral("5"));
        key(pos_->DBEdit12, Qt::Key_Return);
        // 100 - 5 + (5 - 0.25) VAT
        QCOMPARE(net(sale), 99.75);
        // The discount leaves the cash as typed and only moves the change: 120 - 99.75 = 20.25.
        QCOMPARE(pos_->Edit3->text(), QStringLiteral("120"));
        QCOMPARE(pos_->Edit4->text(), QStringLiteral("20.25"));
        key(pos_->Edit3, Qt::Key_Return);
        key(pos_->BitBtn5, Qt::Key_Return);
        QCOMPARE(printed_, QStringList{"120|20.25"});
    }

    // "Closing POS Invoices" under Sales, shown by the right `posclosing`,
    // books the sales the cashier saved while the company closes later.
    void closingFromTheSalesMenu()
    {
        // With this setting, paying stores the sale with POSClosed 0 and leaves the closing to the
        // menu command run below.
        f_->setCompany({{QStringLiteral("POSClosingType"), 1}});
        const qint64 sale = pos_->sale().current();
        scan(QStringLiteral("H1"));
        key(pos_->Edit2, Qt::Key_F2);
        key(pos_->Edit3, Qt::Key_Return);
        key(pos_->BitBtn5, Qt::Key_Return);
        QCOMPARE(headerValue(sale, QStringLiteral("POSClosed")).toInt(), 0);

        const MainMenu::Entry* entry = MainMenu::entry(QStringLiteral("ClosingPOSInvoices1"));
        QVERIFY(entry);
        QCOMPARE(entry->caption, QStringLiteral("Closing POS Invoices"));
        QCOMPARE(entry->parent, QStringLiteral("Sales2"));
        const auto rights = Rights::mainWindowTable();
        // Menu entry, right and command are tied together by the name ClosingPOSInvoices1 alone,
        // so each is looked up separately. The QByteArray wrapping makes this a comparison of
        // text, not of pointers.
        QVERIFY(std::any_of(rights.begin(), rights.end(), [](const Rights::MainWindowControl& r) {
            return QByteArray(r.right) == "posclosing" && QByteArray(r.control) == "ClosingPOSInvoices1";
        }));
        registerCounterCommands();
        const auto* command = MainMenu::registeredCommand(QStringLiteral("ClosingPOSInvoices1"));
        QVERIFY(command);
        prompter().clear();
        (*command)();
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"All POS Cash Invoices Hasb been Closed"});
        QCOMPARE(headerValue(sale, QStringLiteral("POSClosed")).toInt(), 1);
        // The debits add up to the 105 of the sale with VAT plus the item's cost of 60.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT SUM({DR}) FROM {Transection} WHERE {Refno} = ?"), {sale}).toDouble(), 165.0);
    }

    // "Edit Inv" asks the password in its own box every time.
    void editInvoiceAsksThePassword()
    {
        f_->setCompany({{QStringLiteral("POSClosingType"), 1}});
        f_->setRight(QStringLiteral("sedit"), true);
        const qint64 sale = pos_->sale().current();
        scan(QStringLiteral("H1"));
        key(pos_->Edit2, Qt::Key_F2);
        key(pos_->Edit3, Qt::Key_Return);
        key(pos_->BitBtn5, Qt::Key_Return);
        // Paying has moved the screen to the next sale, so the stored one is fetched back by its
        // number before it can be edited.
        QVERIFY(pos_->sale().findSale(QString::number(sale)));
        QCOMPARE(pos_->Label2->text(), QStringLiteral("Closed"));
        QVERIFY(pos_->BitBtn8->isEnabled());
        int asked = 0;
        // Stands in for the password box and counts its calls. It returns an engaged optional, so
        // the screen gets an answer and not std::nullopt.
        pos_->askPassword = [&asked]() -> std::optional<QString> {
            ++asked;
            return QString();
        };
        pos_->BitBtn10->click();
        QCOMPARE(asked, 1);
        // Editing reopens the same sale and makes no copy: Save1 goes from 1 back to 0 and the
        // number stays.
        QCOMPARE(headerValue(sale, QStringLiteral("Save1")).toInt(), 0);
        QCOMPARE(pos_->Label2->text(), QStringLiteral("Open"));
        QCOMPARE(pos_->sale().current(), sale);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestInvoiceCash)
#include "tst_invoicecash.moc"
