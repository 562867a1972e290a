#include "connections.h"
#include "databasecreation.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "login.h"
#include "mainmenu.h"
#include "prompter.h"
#include "reportwindows.h"
#include "session.h"
#include "screens/mainwindow.h"
#include "screens/screens.h"
#include "storvanescreens.h"
#include "testdb.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QSet>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>

#include <memory>

namespace {

// What a menu entry or toolbar button of the main window opens: the opened
// window's objectName, and its title where one class serves several screens
// ("Voucher|Receipt Voucher"). Entries that open no window say what they do
// instead.
const QString Routine = QStringLiteral("<routine>");       // runs a maintenance routine, no window
const QString Nothing = QStringLiteral("<nothing>");       // by design: "POS"
const QString LoginHook = QStringLiteral("<login>");       // the login dialog
const QString EndHook = QStringLiteral("<terminate>");     // the program ends

const QHash<QString, QString>& opens()
{
    static const QHash<QString, QString> table{
        // File
        {QStringLiteral("SalesMan1"), QStringLiteral("Salesman")},
        {QStringLiteral("ManufactureFile1"), QStringLiteral("Mantufacturerfile")},
        {QStringLiteral("CurrencyFile1"), QStringLiteral("CurrencyFile")},
        {QStringLiteral("Users1"), QStringLiteral("Users")},
        {QStringLiteral("BrancheFile1"), QStringLiteral("Branchfile")},
        {QStringLiteral("login1"), LoginHook},
        {QStringLiteral("backup"), QStringLiteral("Backupsetup")},
        {QStringLiteral("setup11"), QStringLiteral("Setup")},
        {QStringLiteral("Passwrod1"), QStringLiteral("Passchange")},
        {QStringLiteral("Eexit1"), EndHook},
        // Accounts
        {QStringLiteral("transactionalAccounts1"), QStringLiteral("AccountsList2")},
        {QStringLiteral("ChartofAccount1"), QStringLiteral("Accounts")},
        {QStringLiteral("JVEntry1"), QStringLiteral("Voucher|JV-Entry")},
        {QStringLiteral("StatementofAccounts1"), QStringLiteral("frmTrasection_Details")},
        {QStringLiteral("FullStatment1"), QStringLiteral("StatmentFull")},
        {QStringLiteral("ExpancessEntry1"), QStringLiteral("Expancessentry")},
        {QStringLiteral("VATPaymentsExpencess1"), QStringLiteral("VAT_Payment")},
        {QStringLiteral("CostCenter1"), QStringLiteral("ConstCenter")},
        {QStringLiteral("UpdateProfit1"), QStringLiteral("Updateprofit")},
        {QStringLiteral("UpdateSupCustTotal1"), Routine},
        {QStringLiteral("FinencialYear1"), QStringLiteral("Finencialyear")},
        {QStringLiteral("ImportAcclist1"), QStringLiteral("ImportAccList")},
        {QStringLiteral("UpdateSalesInvoicesBalances1"), Routine},
        // Stock
        {QStringLiteral("Search1"), QStringLiteral("Stock_Search")},
        {QStringLiteral("Catagory1"), QStringLiteral("Catagory")},
        {QStringLiteral("Items1"), QStringLiteral("Items")},
        {QStringLiteral("envemtory1"), QStringLiteral("Enventory")},
        {QStringLiteral("TransferItems1"), QStringLiteral("Transferitems")},
        {QStringLiteral("itemflow"), QStringLiteral("Items_Flow")},
        {QStringLiteral("BarcodeLables1"), QStringLiteral("Barcodelabels")},
        {QStringLiteral("ImportItems1"), QStringLiteral("OrderFromFile")},
        {QStringLiteral("UpdateStockandStoresw1"), Routine},
        {QStringLiteral("SerailIMESearch1"), QStringLiteral("SerialImeiSearch")},
        {QStringLiteral("PriceChanging1"), QStringLiteral("PriceUpdate")},
        {QStringLiteral("InventoryTotal1"), QStringLiteral("FrmInventoryTotal")},
        {QStringLiteral("ItemTransferFlow1"), QStringLiteral("ItemTransfersList")},
        // Purchase
        {QStringLiteral("Purchase"), QStringLiteral("Purchasing")},
        {QStringLiteral("PurchaseReturn1"), QStringLiteral("Pruchase_Return")},
        {QStringLiteral("PurchaseNT1"), QStringLiteral("PurchasingNt|Purchase NT")},
        {QStringLiteral("PurchaseOrders1"), QStringLiteral("PurchaseOrder|Purchase Order")},
        // Sales
        {QStringLiteral("SalesOrders1"), QStringLiteral("Orders")},
        {QStringLiteral("sale1"), QStringLiteral("Sales")},
        {QStringLiteral("POS1"), Nothing},
        {QStringLiteral("SalesInvoicesReport1"), QStringLiteral("Sale_search")},
        {QStringLiteral("SalesReturn1"), QStringLiteral("Sales_Return")},
        {QStringLiteral("FastSalesItems1"), QStringLiteral("Itemsfastmoving")},
        {QStringLiteral("ClosingPOSInvoices1"), Routine},
        // Non Tax
        {QStringLiteral("SalesNt1"), QStringLiteral("Sales|Sales NT")},
        {QStringLiteral("SalesSammury1"), QStringLiteral("Sales_Transection_MenuNT|Sales Summary NT")},
        // Cash
        {QStringLiteral("CashRecive1"), QStringLiteral("Voucher|Receipt Voucher")},
        {QStringLiteral("CashPaid1"), QStringLiteral("Voucher|Payment Voucher")},
        {QStringLiteral("ReceiptVoucherList1"), QStringLiteral("VoucherList|Payment Received List")},
        {QStringLiteral("PaymentVoucherList1"), QStringLiteral("VoucherList|Payment Voucher List")},
        {QStringLiteral("CashFile1"), QStringLiteral("CashAccount")},
        {QStringLiteral("ChecksTransaction1"), QStringLiteral("CechkTans")},
        {QStringLiteral("ChecksWithDraw1"), QStringLiteral("CheksInfo")},
        {QStringLiteral("cash1"), QStringLiteral("Cashtransfer")},
        {QStringLiteral("UsertoUserTransfer1"), QStringLiteral("Usertousercash")},
        {QStringLiteral("POSCashReport1"), QStringLiteral("Cash_Report_Menu")},
        {QStringLiteral("Cash3"), QStringLiteral("Cash_Report_Menu")},
        // Reports
        {QStringLiteral("StockListAgeWize1"), QStringLiteral("preview: Stock Report")},
        {QStringLiteral("StockFlowDatewize1"), QStringLiteral("Stock_rep_Menu|Stock Report")},
        {QStringLiteral("StockLesQty1"), QStringLiteral("LesQty")},
        {QStringLiteral("StockAging1"), QStringLiteral("preview: Stock Aging Reports")},
        {QStringLiteral("StockSerialIMEI1"), QStringLiteral("preview: Stock Report Serial/IMEI")},
        {QStringLiteral("rep_purchase"), QStringLiteral("Pur_Rep_Menu|Purchase Reports")},
        {QStringLiteral("rep_pur_ret"), QStringLiteral("Pur_Rep_Return_Menu|Purcahse Return")},
        {QStringLiteral("InvoiceReport1"), QStringLiteral("Pur_inovice_Menu|Purchase Invoice Report Menu")},
        {QStringLiteral("SupTran"), QStringLiteral("Pur_Trasection_Menu|Supplier Transaction Menu")},
        {QStringLiteral("CashAccount1"), QStringLiteral("Cash_Accounts_Menu")},
        {QStringLiteral("CustStatment"), QStringLiteral("Sales_Transection_Menu|Sales Summary")},
        {QStringLiteral("CashAccountsSummary1"), QStringLiteral("preview: Cash Account Total")},
        {QStringLiteral("CostCenterReport1"), QStringLiteral("CostCenterRep")},
        {QStringLiteral("VATReport1"), QStringLiteral("VAT_Rep_Menu")},
        {QStringLiteral("VATSalesExport1"), QStringLiteral("VA_Sales_Export")},
        {QStringLiteral("VatAreas1"), QStringLiteral("VatArea")},
        {QStringLiteral("salerep1"), QStringLiteral("Sal_Rep_Menu|Sales Report Menu")},
        {QStringLiteral("N11"), QStringLiteral("Invoice_Rep_Menu|Sale Invoice Report")},
        {QStringLiteral("Sales3"), QStringLiteral("Menu_sal_return|Sales Return Report Menu")},
        {QStringLiteral("GeneralAccounts1"), QStringLiteral("Saleman_Rep_Menu|General Accounts")},
        {QStringLiteral("MonthlySummary1"), QStringLiteral("Sale_graphi|Sales Graph")},
        {QStringLiteral("AreyaFile1"), QStringLiteral("Areyafile|Area File")},
        {QStringLiteral("StoresReport1"), QStringLiteral("Stores_Reports|Stores Report")},
        {QStringLiteral("ExpiryReport1"), QStringLiteral("Expire_Menu|Menu Expire Items")},
        {QStringLiteral("TransferReports1"), QStringLiteral("Transfer_Rep_Menu11|Transfer Report Menu")},
        {QStringLiteral("StockProgress1"), QStringLiteral("Stock_progress_menu1|Items Profit ")},
        {QStringLiteral("SendWhatsApp1"), QStringLiteral("SMSSend")},
        {QStringLiteral("FinencialRep"), QStringLiteral("Menu_Acc_Rep")},
        {QStringLiteral("LedgherTotal1"), QStringLiteral("LedgerTotal")},
        {QStringLiteral("CustSupTotal"), QStringLiteral("CustSupList")},
        {QStringLiteral("ProfitLoss1"), QStringLiteral("Profitlosss")},
        {QStringLiteral("About1"), QStringLiteral("About")},
        // Toolbar buttons with a command of their own
        {QStringLiteral("BtnDayBook"), QStringLiteral("TranAccRepMenu")},
        {QStringLiteral("BTNSalesRep"), QStringLiteral("Sales_Transection_Menu|Sales Summary")},
        {QStringLiteral("SpeedButton11"), EndHook},
    };
    return table;
}

// Entries and buttons whose screens come with other open issues, by the
// issue that builds them. This list may only shrink: an entry wired meanwhile
// fails here until it is taken off and named in the table above.
const QHash<QString, int>& expectedMissing()
{
    static const QHash<QString, int> table{};
    return table;
}

QString nameOf(QWidget* window)
{
    return window->objectName() + QLatin1Char('|') + window->windowTitle();
}

// Whether a window named as nameOf() gives is the one `expected` names; a
// screen's objectName is its class name, some with the leading "T".
bool isExpected(const QString& name, const QString& expected)
{
    const QString object = expected.section(QLatin1Char('|'), 0, 0);
    const QString title = expected.section(QLatin1Char('|'), 1);
    const QString openedObject = name.section(QLatin1Char('|'), 0, 0);
    return (openedObject == object || openedObject == QLatin1Char('T') + object)
           && (title.isEmpty() || name.section(QLatin1Char('|'), 1) == title);
}

// The width a cell of the grid needs to show `text` whole, as the grid
// measures a cell for its own size hint.
int cellWidth(QTableView* grid, const QString& text)
{
    QStyleOptionViewItem cell;
    cell.initFrom(grid);
    cell.font = grid->font();
    cell.fontMetrics = QFontMetrics(cell.font);
    cell.features = QStyleOptionViewItem::HasDisplay;
    cell.displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    cell.text = text;
    return grid->style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), grid).width() + (grid->showGrid() ? 1 : 0);
}

// A column's width as the screen set it: the last one stretches to the
// grid's edge, whatever room the others leave it.
int declaredWidth(QTableView* grid, int column)
{
    const QAbstractItemModel* model = grid->model();
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model))
        model = proxy->sourceModel();
    if (const auto* columns = qobject_cast<const DatasetModel*>(model); columns && column < columns->columns().size())
        return columns->columns().at(column).width;
    return grid->columnWidth(column);
}

// The amount columns of the documents' lines (a quantity of millions times a
// price), by window and caption, and whether the line's row fits its grid
// (the point of sale opens maximized, the walk's windows do not).
struct LineAmounts {
    QStringList captions;
    bool rowFits;
    QStringList unitPrices = {};  // a price of millions
};
const QHash<QString, LineAmounts>& lineAmounts()
{
    static const QHash<QString, LineAmounts> amounts = {
        {QStringLiteral("Sales|Sales Invoice"), {{"Total", "VAT", "G-Total"}, true, {"Price", "PW VAT"}}},
        {QStringLiteral("Sales|Sales NT"), {{"Total", "VAT", "G-Total"}, true, {"Price", "PW VAT"}}},
        {QStringLiteral("Invoice_Cash|VelmoraSoft-POS"), {{"Total", "D Amount", "Net Amount"}, false, {"Price"}}},
        {QStringLiteral("Orders|Quotations"), {{"Amount", "T- Amount"}, true, {"Price"}}},
        {QStringLiteral("Sales_Return|Sales Return"), {{"Total"}, true, {"Unit Price"}}},
        {QStringLiteral("Pruchase_Return|Purchase Return"), {{"Total Amount"}, true, {"Unit Price"}}},
        {QStringLiteral("TPurchasing|Purchase Invoice"), {{"Net_Amount", "WVAT"}, true, {"Price", "F-Price", "Sale Price", "W-Cost"}}},
        {QStringLiteral("TPurchasingNt|Purchase NT"), {{"Net_Amount", "WVAT"}, true, {"Price", "F-Price", "Sale Price", "W-Cost"}}},
        {QStringLiteral("TPurchaseOrder|Purchase Order"), {{"Net_Amount"}, true, {"Price"}}},
    };
    return amounts;
}

// The money boxes of the documents' totals, by window: each shows an amount
// of tens of millions whole.
const QHash<QString, QStringList>& totalBoxes()
{
    static const QStringList purchase{"DBEdit10", "DBEdit11", "DBEdit12", "DBEdit13", "DBEdit14", "DBEdit15", "DBEdit16"};
    static const QStringList sales{"DBpbalance", "DBTotal_Amount", "DBSalestext", "DBNet_Amount",
                                   "DBPaid", "DBoutstanding", "DBNetAmountAfterDiscount"};
    static const QHash<QString, QStringList> boxes = {
        {QStringLiteral("Sales|Sales Invoice"), sales},
        {QStringLiteral("Sales|Sales NT"), sales},
        {QStringLiteral("Invoice_Cash|VelmoraSoft-POS"), {"DBEdit2", "DBEdit3", "DBEdit10", "DBEdit11", "DBEdit12", "DBEdit13"}},
        {QStringLiteral("Orders|Quotations"), {"DBT_Amount", "DBsalestax", "DBT_AmountTax", "DBPaid", "DBOutstanding"}},
        {QStringLiteral("Sales_Return|Sales Return"), {"DBTotal_Amount", "DBtaxt", "DBNetamount"}},
        {QStringLiteral("Pruchase_Return|Purchase Return"), {"DBTotal_Amount", "DBdeduction", "DBTax", "DBnetamount"}},
        {QStringLiteral("TPurchasing|Purchase Invoice"), purchase},
        {QStringLiteral("TPurchasingNt|Purchase NT"), purchase},
        {QStringLiteral("TPurchaseOrder|Purchase Order"), purchase},
    };
    return boxes;
}

// The room a box gives its text, as it paints it: inside its frame, its
// margins and its own 2 px either side.
int textRoom(QLineEdit* box)
{
    QStyleOptionFrame frame;
    frame.initFrom(box);
    frame.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, box) : 0;
    const QRect inside = box->style()->subElementRect(QStyle::SE_LineEditContents, &frame, box) - box->textMargins();
    return inside.width() - 2 * 2;
}

// The totals boxes of the window too narrow for an amount of tens of
// millions, as "window box (width < needed)".
QStringList narrowBoxes(QWidget* window)
{
    static const QString amount = QStringLiteral("-25,000,012.50");
    QStringList narrow;
    for (const QString& name : totalBoxes().value(nameOf(window))) {
        auto* box = window->findChild<QLineEdit*>(name);
        if (!box) {
            narrow << QStringLiteral("%1 %2: no such box").arg(nameOf(window), name);
            continue;
        }
        const int needed = box->fontMetrics().horizontalAdvance(amount);
        if (const int room = textRoom(box); room < needed)
            narrow << QStringLiteral("%1 %2 (%3 < %4)").arg(nameOf(window), name).arg(room).arg(needed);
    }
    return narrow;
}

// The columns of the window's grids too narrow for what they hold, as
// "window grid: caption (width < needed)": every quantity column for a
// quantity of millions with a fraction, the lines' amount columns for an
// amount of tens of millions and their unit prices (where listed) for a price
// of millions; a line grid whose row no longer fits; the totals boxes.
QStringList narrowColumns(QWidget* window)
{
    static const QString quantity = QStringLiteral("1000000.5");
    static const QString amount = QStringLiteral("-25,000,012.50");
    static const QString unitPrice = QStringLiteral("9,999,999.99");
    const auto lines = lineAmounts().constFind(nameOf(window));
    QStringList narrow;
    for (QTableView* grid : window->findChildren<QTableView*>()) {
        const QAbstractItemModel* model = grid->model();
        if (!model)
            continue;
        const bool lineGrid = lines != lineAmounts().cend() && grid->objectName() == u"DBGrid1";
        const int quantityWidth = cellWidth(grid, quantity);
        const int amountWidth = cellWidth(grid, amount);
        const int priceWidth = cellWidth(grid, unitPrice);
        int row = 0;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            row += declaredWidth(grid, c);
            const QString caption = model->headerData(c, Qt::Horizontal).toString();
            const bool isQuantity = caption.contains(QLatin1String("qty"), Qt::CaseInsensitive)
                                    || caption.contains(QLatin1String("quantity"), Qt::CaseInsensitive);
            const bool isAmount = lineGrid && lines->captions.contains(caption);
            const bool isPrice = lineGrid && lines->unitPrices.contains(caption);
            const int needed = isQuantity ? quantityWidth : isAmount ? amountWidth : isPrice ? priceWidth : 0;
            if (grid->columnWidth(c) < needed)
                narrow << QStringLiteral("%1 %2: %3 (%4 < %5)")
                              .arg(nameOf(window), grid->objectName(), caption)
                              .arg(grid->columnWidth(c))
                              .arg(needed);
        }
        // Row numbers down the left edge take their room once there are lines.
        int room = grid->viewport()->width();
        if (QHeaderView* numbers = grid->verticalHeader(); !numbers->isHidden() && model->rowCount() == 0) {
            QStyleOptionHeader number;
            number.initFrom(numbers);
            number.orientation = Qt::Vertical;
            number.text = QStringLiteral("99");
            room -= numbers->style()->sizeFromContents(QStyle::CT_HeaderSection, &number, QSize(), numbers).width();
        }
        if (lineGrid && lines->rowFits && row > room)
            narrow << QStringLiteral("%1 %2: row (%3 > %4)").arg(nameOf(window), grid->objectName()).arg(row).arg(room);
    }
    return narrow + narrowBoxes(window);
}

QSet<QWidget*> visibleWindows()
{
    QSet<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown.insert(w);
    return shown;
}

} // namespace

// The program as a new database's Admin sees it after his first login:
// every entry of the main menu and every toolbar button opens its screen,
// whose grids show a quantity of millions (and its lines an amount of tens of
// millions) whole, and closing the screen leaves the main window in front.
class TestMainMenuWalk : public QObject {
    Q_OBJECT
public:
    explicit TestMainMenuWalk(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TestDatabase> server_;
    ScriptedPrompter prompter_{true};
    std::unique_ptr<TForm1> w_;
    QStringList hooks_;

    // The menu entry or toolbar button pressed as the user does, with every
    // modal window it shows recorded and closed.
    QStringList press(const QString& control, QStringList* narrow = nullptr)
    {
        QStringList modal;
        QTimer closer;
        closer.setInterval(20);
        QPointer<QWidget> tried;
        connect(&closer, &QTimer::timeout, [&modal, &tried, narrow] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m)
                return;
            if (m != tried) {
                if (narrow)
                    *narrow << narrowColumns(m);
                // A report preview is named by its report's title.
                modal << (qobject_cast<QPrintPreviewDialog*>(m) ? QStringLiteral("preview: ") + m->windowTitle()
                                                                : nameOf(m));
                tried = m;
                if (auto* d = qobject_cast<QDialog*>(m))
                    d->reject();
                else
                    m->close();
                return;
            }
            // A screen that Esc does not close is left by its own exit button.
            for (QAbstractButton* b : m->findChildren<QAbstractButton*>()) {
                const QString caption = b->text().remove(QLatin1Char('&')).trimmed();
                if (b->isVisible() && b->isEnabled() && (caption == u"Exit" || caption == u"Close")) {
                    b->click();
                    return;
                }
            }
            m->hide();
        });
        closer.start();
        QObject* c = w_->control(control);
        if (auto* a = qobject_cast<QAction*>(c))
            a->trigger();
        else if (auto* b = qobject_cast<QAbstractButton*>(c))
            b->click();
        QTest::qWait(10);
        return modal;
    }

    // Every window but the main one closed as its user does, by its close box.
    void closeScreens()
    {
        for (QWidget* w : visibleWindows())
            if (w != w_.get())
                w->close();
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(), QSet<QWidget*>{w_.get()}, 1000);
    }

private slots:
    void initTestCase()
    {
        qInfo("backend: %s", qPrintable(backend_));
        // As the program does at start-up, before the main window is built.
        registerStorvaneScreens();
        installReportWindows();

        // The first start in an empty folder (yes to the new workstation;
        // on a server, the database made beforehand as Provisa makes it),
        // then the login of the user the new database starts with.
        dir_ = std::make_unique<QTemporaryDir>();
        destroyDataModule();
        Session::setPrompter(&prompter_);
        if (backend_ == u"postgres") {
            server_ = std::make_unique<TestDatabase>(backend_);
            DatabaseCreation::createBusinessDatabase(*server_->connect(), StarterContent::With);
            Connections::openWorkstation(sdata(), dir_->path());
            const ConnectionParams& p = server_->params();
            Dataset& loc = sdata().CompanyLoc;
            loc.edit();
            loc.field(QStringLiteral("databasetype")).setValue(1);
            loc.field(QStringLiteral("server"))
                .setValue(p.host.startsWith(QLatin1Char('/')) ? p.host : QStringLiteral("%1:%2").arg(p.host).arg(p.port));
            loc.field(QStringLiteral("database")).setValue(p.database);
            loc.field(QStringLiteral("sqlusername")).setValue(p.user);
            loc.field(QStringLiteral("password")).setValue(p.password);
            QVERIFY(loc.post());
        }
        QVERIFY(Login::open(sdata(), dir_->path(), prompter_));
        // A shop that uses the tax-free books and WhatsApp, so that their
        // menus are walked too.
        for (auto [ds, field] : {std::pair{&sdata().Company, "NTSystem"}, std::pair{&sdata().CompanyLoc, "smssystem"}}) {
            ds->edit();
            ds->field(QString::fromLatin1(field)).setValue(true);
            QVERIFY(ds->post());
        }
        QVERIFY(sdata().Users.locate(QStringLiteral("User_Name"), QStringLiteral("Admin")));
        w_ = std::make_unique<TForm1>();
        w_->loginDialog = [this](TForm1&) {
            hooks_ << LoginHook;
            return false;
        };
        w_->backupOnClose = [] {};
        w_->terminate = [this] { hooks_ << EndHook; };
        prompter_.queueAnswer(false);  // no password chosen now
        QCOMPARE(Login::login(sdata(), *w_, dir_->path(), QString(), prompter_), Login::Result::LoggedIn);
        // The walk alone decides what happens: no connection watchdog.
        w_->Timer1.stop();
        w_->Timer2.stop();
        prompter_.clear();
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    }

    void cleanupTestCase()
    {
        // The screens opened on first use hold this fixture's data module:
        // the next backend's walk must build its own.
        destroyScreens();
        w_.reset();
        Session::setPrompter(nullptr);
        Session::setUser(0, QString());
        destroyDataModule();
        server_.reset();
    }

    // A shop that sells at the counter: "Sales" opens the point of sale,
    // whose grids show a quantity of millions and its line amounts whole too.
    // Before the walk, whose last entries disconnect the database.
    void counterSaleGrids()
    {
        Dataset& company = sdata().Company;
        const QVariant was = company.field(QStringLiteral("SalesScreenType")).value();
        const auto screenType = [&company](const QVariant& v) {
            company.edit();
            company.field(QStringLiteral("SalesScreenType")).setValue(v);
            return company.post();
        };
        QVERIFY(screenType(1));
        const QSet<QWidget*> before = visibleWindows();
        QStringList narrow;
        const QStringList modal = press(QStringLiteral("sale1"), &narrow);
        QStringList names = modal;
        for (QWidget* w : visibleWindows() - before) {
            names << nameOf(w);
            narrow << narrowColumns(w);
        }
        closeScreens();
        QVERIFY(screenType(was));
        QVERIFY2(std::any_of(names.begin(), names.end(), [](const QString& n) { return isExpected(n, QStringLiteral("Invoice_Cash")); }),
                 qPrintable(names.join(u',')));
        QVERIFY2(narrow.isEmpty(), qPrintable(narrow.join(u'\n')));
    }

    void walk_data()
    {
        QTest::addColumn<QString>("control");
        for (const MainMenu::Entry& e : MainMenu::fullMenu())
            if (!e.submenu && e.name != u"login1" && e.name != u"Eexit1")
                QTest::newRow(qPrintable(e.name)) << e.name;
        for (const MainMenu::ToolButton& b : MainMenu::toolbar())
            if (b.name != u"SpeedButton11")
                QTest::newRow(qPrintable(b.name)) << b.name;
        // The ways out last: they disconnect the business database.
        QTest::newRow("login1") << QStringLiteral("login1");
        QTest::newRow("SpeedButton11") << QStringLiteral("SpeedButton11");
    }

    void walk()
    {
        QFETCH(QString, control);
        if (expectedMissing().contains(control)) {
            QVERIFY2(!w_->usable(control),
                     qPrintable(control + QStringLiteral(" is wired now: take it off the expected-missing list")));
            return;
        }
        QVERIFY2(w_->usable(control), qPrintable(control + QStringLiteral(" cannot be pressed")));

        // A toolbar button that clicks or runs an entry opens that entry's screen.
        QString expected = opens().value(control);
        if (const MainMenu::ToolButton* b = MainMenu::toolButton(control); b && expected.isEmpty())
            expected = opens().value(b->entry);
        QVERIFY2(!expected.isEmpty(), qPrintable(control + QStringLiteral(" has no expected screen in this test")));

        hooks_.clear();
        const QSet<QWidget*> before = visibleWindows();
        QStringList narrow;
        const QStringList modal = press(control, &narrow);
        QSet<QWidget*> opened = visibleWindows() - before;
        QStringList names = modal;
        for (QWidget* w : opened) {
            names << nameOf(w);
            narrow << narrowColumns(w);
        }

        if (expected == Routine || expected == Nothing) {
            QVERIFY2(names.isEmpty() || expected == Routine, qPrintable(names.join(u',')));
        } else if (expected == LoginHook || expected == EndHook) {
            QCOMPARE(hooks_, QStringList{expected});
        } else {
            QVERIFY2(std::any_of(names.begin(), names.end(), [&](const QString& n) { return isExpected(n, expected); }),
                     qPrintable(control + QStringLiteral(" opened: ") + names.join(u',')));
        }

        // A quantity of millions with a fraction shows whole in every grid,
        // a line's amount of tens of millions in the documents' lines.
        QVERIFY2(narrow.isEmpty(), qPrintable(narrow.join(u'\n')));

        // Closing what opened leaves the main window, and it alone.
        closeScreens();
        QVERIFY(w_->isVisible());
    }

    void cleanup() { closeScreens(); }
};

STORVANE_TEST_MAIN_BACKENDS(TestMainMenuWalk)

#include "tst_mainmenuwalk.moc"
