// Every document window, open on a document that is not the last, through
// a second login (which rebuilds the business connection and so closes every
// dataset): it shows the same document afterwards, or closes with a message
// when the document was deleted meanwhile.
#include "connections.h"
#include "databasecreation.h"
#include "datamodule.h"
#include "login.h"
#include "opendocuments.h"
#include "prompter.h"
#include "screens.h"
#include "screens/mainwindow.h"
#include "counterscreens.h"
#include "itemscreens.h"
#include "screens/enventoryscreen.h"
#include "screens/transferscreens.h"
#include "screens/ordersscreen.h"
#include "screens/purchasereturnscreen.h"
#include "screens/purchaseorderscreen.h"
#include "screens/purchasingscreen.h"
#include "screens/invoicecash.h"
#include "screens/salesinvoicescreen.h"
#include "screens/salesreturnscreen.h"
#include "salesscreens.h"
#include "session.h"
#include "voucherscreen.h"
#include "testdb.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <tuple>

Q_DECLARE_METATYPE(std::function<DocumentScreen&()>)
Q_DECLARE_METATYPE(std::function<void(DocumentScreen&)>)

namespace {

const QString SoldItem = QStringLiteral("RELOGIN1");  // an item in stock, sold by barcode

} // namespace

class TestDocumentRelogin : public QObject {
    Q_OBJECT
public:
    explicit TestDocumentRelogin(const QString& backend) : backend_(backend) {}

private:
    using Window = std::function<DocumentScreen&()>;
    // What makes the window's F1 start a second document rather than take
    // up the first again (the sales invoice re-uses an empty one, the point
    // of sale starts none while its sale is empty; a window without F1 makes
    // its document here); also how a window that opens modal from the menu
    // is shown here.
    using Fill = std::function<void(DocumentScreen&)>;
    QString backend_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TestDatabase> server_;
    std::unique_ptr<TForm1> form_;
    ScriptedPrompter prompter_{true};

    DataModule& dm() { return sdata(); }

    void logIn()
    {
        QVERIFY(Login::open(dm(), dir_->path(), prompter_));
        QCOMPARE(Login::login(dm(), *form_, dir_->path(), QString(), prompter_), Login::Result::LoggedIn);
    }

    void pointAtServer()
    {
        const ConnectionParams& p = server_->params();
        const QString host = p.host.startsWith(QLatin1Char('/')) ? p.host : QStringLiteral("%1:%2").arg(p.host).arg(p.port);
        Dataset& loc = dm().CompanyLoc;
        loc.edit();
        loc.field(QStringLiteral("databasetype")).setValue(1);
        loc.field(QStringLiteral("server")).setValue(host);
        loc.field(QStringLiteral("database")).setValue(p.database);
        loc.field(QStringLiteral("sqlusername")).setValue(p.user);
        loc.field(QStringLiteral("password")).setValue(p.password);
        QVERIFY(loc.post());
    }

    // Two new documents made with the window's F1; the window stands on the first.
    qint64 standOnTheFirstOfTwo(DocumentScreen& window, const Fill& open, const Fill& fill)
    {
        window.setPrompter(prompter_);
        if (open)
            open(window);
        else
            window.showFromMainMenu();
        if (!QTest::qWaitForWindowExposed(&window))
            return 0;
        if (fill)
            fill(window);
        QTest::keyClick(&window, Qt::Key_F1);
        const qint64 first = window.document().current();
        if (fill)
            fill(window);
        QTest::keyClick(&window, Qt::Key_F1);
        if (first == 0 || window.document().current() == first)
            return 0;
        window.showDocument(first);
        return window.document().current() == first ? first : 0;
    }

private slots:
    void init()
    {
        destroyDataModule();
        dir_ = std::make_unique<QTemporaryDir>();
        prompter_.clear();
        form_ = std::make_unique<TForm1>();
        Connections::openWorkstation(dm(), dir_->path());
        if (backend_ == u"postgres") {
            server_ = std::make_unique<TestDatabase>(backend_);
            auto c = server_->connect();
            DatabaseCreation::createBusinessDatabase(*c, StarterContent::With);
            pointAtServer();
        }
        logIn();
        form_->Timer2.stop();
        Connection& db = dm().VaredizovADO;
        db.execWrite(db.dialect().expandNames(QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Arabic_Name}, {Sales_Price}, {Qty}) "
                                                             "VALUES (?, ?, ?, ?)")),
                     {SoldItem, QStringLiteral("RELOGIN ITEM"), 10.0, 5.0})
            .finish();
    }

    void cleanup()
    {
        destroyScreens();
        destroyDataModule();
        form_.reset();
        server_.reset();
        Session::setUser(0, QString());
    }

    void windowShowsTheSameDocumentAfterALogin_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<Fill>("open");
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<bool>("deleted");
        // An item line on the invoice shown (none before the first F1).
        const Fill invoiceLine = [](DocumentScreen& w) { static_cast<TSales&>(w).logic().addByBarcode(SoldItem); };
        // A sale with a line, on the open sale or a new one; the point of sale
        // opens modal from the menu, so it is shown on its list here.
        const Fill saleLine = [](DocumentScreen& w) {
            PosSale& sale = static_cast<TInvoice_Cash&>(w).sale();
            if (!sale.editable())
                sale.startSale();
            sale.addBarcode(SoldItem);
        };
        const Fill openModeless = [](DocumentScreen& w) {
            w.document().openFromMainMenu();
            w.show();
        };
        // The opening stock and the transfer have no F1: their buttons.
        const Fill newInventory = [](DocumentScreen& w) { static_cast<TEnventory&>(w).BitBtn3->click(); };
        const Fill newTransfer = [](DocumentScreen& w) { static_cast<TTransferitems&>(w).BitBtn1->click(); };
        const QList<std::tuple<const char*, Window, Fill, Fill>> windows{
            {"sales return", [] () -> DocumentScreen& { return salesReturnScreen(); }, {}, {}},
            {"purchase return", [] () -> DocumentScreen& { return purchaseReturnScreen(); }, {}, {}},
            {"quotation", [] () -> DocumentScreen& { return orders(); }, {}, {}},
            {"sales invoice", [] () -> DocumentScreen& { return sales(); }, {}, invoiceLine},
            {"sales invoice, tax-free book", [] () -> DocumentScreen& { return salesNt(); }, {}, invoiceLine},
            {"point of sale", [] () -> DocumentScreen& { return invoice_Cash(); }, openModeless, saleLine},
            {"purchase invoice", [] () -> DocumentScreen& { return purchasing(); }, {}, {}},
            {"purchase order", [] () -> DocumentScreen& { return purchaseOrder(); }, {}, {}},
            {"receipt voucher", [] () -> DocumentScreen& { return voucherScreen(Vouchers::Kind::Receipt); }, {}, {}},
            {"payment voucher", [] () -> DocumentScreen& { return voucherScreen(Vouchers::Kind::Payment); }, {}, {}},
            {"opening stock", [] () -> DocumentScreen& { return enventory(); }, {}, newInventory},
            {"transfer", [] () -> DocumentScreen& { return transferitems(); }, openModeless, newTransfer},
        };
        for (const auto& [name, window, open, fill] : windows) {
            QTest::newRow(name) << window << open << fill << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, deleted meanwhile").arg(QLatin1String(name))))
                << window << open << fill << true;
        }
    }

    void windowShowsTheSameDocumentAfterALogin()
    {
        QFETCH(Window, window);
        QFETCH(Fill, open);
        QFETCH(Fill, fill);
        QFETCH(bool, deleted);
        DocumentScreen& screen = window();
        const qint64 first = standOnTheFirstOfTwo(screen, open, fill);
        QVERIFY(first != 0);
        const DocumentShape& shape = screen.document().shape();
        prompter_.clear();

        Connection& db = dm().VaredizovADO;
        if (deleted)
            db.execWrite(db.dialect().expandNames(QStringLiteral("DELETE FROM {%1} WHERE {%2} = ?").arg(shape.header.tableName(), shape.key)),
                         {first})
                .finish();
        logIn();

        if (deleted) {
            QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Info), QStringList{OpenDocuments::goneMessage(shape.noun, first)});
            QVERIFY(!screen.isVisible());
        } else {
            // Nothing but the reminder that Admin has no password.
            QCOMPARE(prompter_.messages().size(), 1);
            QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Confirm), QStringList{Login::noPasswordQuestion(QStringLiteral("Admin"))});
            QVERIFY(screen.isVisible());
            QVERIFY(shape.header.isActive());
            QCOMPARE(screen.document().current(), first);
        }
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestDocumentRelogin)

#include "tst_documentrelogin.moc"
