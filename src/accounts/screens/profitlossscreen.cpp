/*
 * Works out the income summary for a period and writes each figure into its box. The base class
 * builds the menu object from the constructor's factory; OkClick passes it the requested period
 * and hands the result to show. Opening from the main menu sets the period first and then takes
 * the same route as the Ok button.
 */
#include "profitlossscreen.h"

#include "datamodule.h"
#include "incomesummary.h"
#include "screens/screens.h"

#include <QPointer>

namespace {

QPointer<TProfitlosss> theProfitlosss;

} // namespace

TProfitlosss& profitlosss()
{
    return screenOnFirstUse(theProfitlosss);
}

TProfitlosss::TProfitlosss(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    setUpReport({.from = DateTimePicker1, .to = DateTimePicker2, .preview = BitBtn2, .exit = BitBtn1},
                [] { return std::make_unique<IncomeSummary::Menu>(sdata()); });
    connect(Ok, &QPushButton::clicked, this, &TProfitlosss::OkClick);
}

TProfitlosss::~TProfitlosss() = default;

IncomeSummary::Menu& TProfitlosss::summary()
{
    // The cast holds because the factory given to setUpReport makes an IncomeSummary::Menu and
    // nothing else.
    return static_cast<IncomeSummary::Menu&>(menu());
}

Screen::MenuOpening TProfitlosss::fromMainMenu()
{
    // OkClick reads its period from request(), so the opening period has to be in place first.
    showOpeningPeriod();
    OkClick();
    return MenuOpening::Modal;
}

void TProfitlosss::OkClick()
{
    const ReportPeriod period = request().period;
    runLong(QStringLiteral("Working out the summary"), [&](const Progress&) { show(summary().apply(period)); });
}

void TProfitlosss::show(const IncomeSummary::Figures& f)
{
    using IncomeSummary::boxText;
    const std::pair<QLineEdit*, double> boxes[] = {
        {cash, f.cash},           {stock, f.stock},         {customers, f.customers}, {Suppliers, f.suppliers},
        {totalprofit, f.totalProfit}, {discount, f.discount}, {net, f.net},         {expancess, f.expenses},
        {netprofit, f.netProfit}, {SalCash, f.salCash},     {SalCredit, f.salCredit}, {SalTotal, f.salTotal},
        {PurCash, f.purCash},     {PurCredit, f.purCredit}, {PurTotal, f.purTotal},   {CashOB, f.cashOB},
        {CashRec, f.cashRec},     {CashPaid, f.cashPaid},   {CashNet, f.cashNet}};
    for (const auto& [box, value] : boxes)
        box->setText(boxText(value));
}
