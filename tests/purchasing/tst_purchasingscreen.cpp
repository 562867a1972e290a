#include "corefixture.h"
#include "costcentrescreens.h"
#include "datamodule.h"
#include "output.h"
#include "screens.h"
#include "screens/purchasingscreen.h"
#include "testdb.h"

#include <QApplication>
#include <QTest>
#include <memory>

// The purchase invoice screen as the user works it with the keyboard.
class TestPurchasingScreen : public QObject {
    Q_OBJECT
public:
    explicit TestPurchasingScreen(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;

    QVariant value(const QString& sql, const QVariantList& params = {}) { return f_->scalar(sql, params); }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        const qint64 store = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Shop")}});
        f_->setCompany({{QStringLiteral("SalesTaxt"), 5.0}, {QStringLiteral("stores"), true}, {QStringLiteral("defualtsotre"), store}});
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("AB12")},
                                                {QStringLiteral("Arabic_Name"), QStringLiteral("AB THING")},
                                                {QStringLiteral("Qty"), 0.0}});
        f_->insertRow(QStringLiteral("CostCenter"), {{QStringLiteral("Name1"), QStringLiteral("Site B")}});
        const qint64 cash = f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("Cash")}});
        const qint64 stock = f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("Stock")}});
        const qint64 vat = f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("VAT")}});
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {CounterCash} = ?, {InventoryAcc} = ?, {VatPurAcc} = ?"), {cash, stock, vat});
        f_->dm().AccountsSetup.refresh();
    }

    void cleanup()
    {
        destroyScreens();  // they hold the data module's datasets
        f_.reset();
    }

    // F1, the supplier's number, a scanned barcode with Enter, the quantity
    // and price with Enter, the cost centre picked, then F2 and "Save".
    void enterAndPost()
    {
        TPurchasing& w = purchasing();
        w.setPrompter(f_->prompter());
        w.showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        QTest::keyClick(&w, Qt::Key_F1);
        const qint64 id = value(QStringLiteral("SELECT MAX({Purchase_Main_Id}) FROM {Purchase_Main}")).toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(w.DBEdit20->text(), QStringLiteral("Cash Purchase"));
        QCOMPARE(QApplication::focusWidget(), w.DBEdit1);
        QTest::keyClicks(w.DBEdit1, "4411");
        QTest::keyClick(w.DBEdit1, Qt::Key_Return);
        QCOMPARE(value(QStringLiteral("SELECT {invoiceno} FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"), {id}).toInt(), 4411);

        w.Edit3->setFocus();
        QTest::keyClicks(w.Edit3, "ab12");
        QTest::keyClick(w.Edit3, Qt::Key_Return);
        QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
        QCOMPARE(w.DBGrid1->currentIndex().column(), 2);  // Qty
        QTest::keyClicks(w.DBGrid1, "3");
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != w.DBGrid1);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(w.DBGrid1->currentIndex().column(), 3);  // Price
        // The first key opens the cell's editor, the rest go into it.
        QTest::keyClicks(w.DBGrid1, "2");
        QTest::keyClicks(QApplication::focusWidget(), "0");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(value(QStringLiteral("SELECT {T_Prince} FROM {Purchase_Detial}")).toDouble(), 60.0);
        QCOMPARE(QApplication::focusWidget(), w.Edit3);

        w.BtnCost->click();
        TConstCenter& picker = constCenter();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        picker.DBGrid1->setCurrentIndex(picker.DBGrid1->model()->index(0, 1));
        picker.DBGrid1DblClick();
        QVERIFY(!picker.isVisible());
        QCOMPARE(w.BtnCost->text(), QStringLiteral("Site B"));
        QCOMPARE(value(QStringLiteral("SELECT {CostCEnterName} FROM {Purchase_Detial}")).toString(), QStringLiteral("Site B"));

        QTest::keyClick(&w, Qt::Key_F2);
        QVERIFY(w.GroupBox1->isVisible());
        w.BitBtn8->click();
        QCOMPARE(value(QStringLiteral("SELECT {Save1} FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"), {id}).toInt(), 1);
        QCOMPARE(value(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'AB12'")).toDouble(), 3.0);
        QVERIFY(!w.GroupBox1->isVisible());
        QVERIFY(!w.Panel3->isEnabled());
        QCOMPARE(w.DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Error), QStringList{});

        // F10 previews the invoice with the screen out of the way, then
        // brings the screen back.
        struct Previews : ReportWindows {
            QWidget* screen = nullptr;
            QStringList titles;
            bool screenShown = true;
            void preview(const Report& r, QWidget*) override
            {
                titles << r.title;
                screenShown = screen->isVisible();
            }
            void print(const Report&, const QString&) override {}
        } previews;
        previews.screen = &w;
        ReportWindows::install(&previews);
        QTest::keyClick(&w, Qt::Key_F10);
        ReportWindows::install(nullptr);
        QCOMPARE(previews.titles, QStringList{QStringLiteral("Purchase Invoice %1").arg(id)});
        QVERIFY(!previews.screenShown);
        QVERIFY(w.isVisible());
        w.close();
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestPurchasingScreen)
#include "tst_purchasingscreen.moc"
