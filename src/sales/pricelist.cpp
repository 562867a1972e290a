/*
 * Turns an item's five prices into one unit price, reading the account row only for a customer id
 * above zero.
 */
#include "pricelist.h"

#include "ruleutil.h"

using RuleUtil::num;

double PriceList::price(Connection& c, qint64 customerId, const QVariantList& prices)
{
    const double sales = num(prices.value(Sales));
    if (customerId <= 0)
        return sales;
    const auto customer =
        RuleUtil::firstRow(c, QStringLiteral("SELECT {pricetype}, {DiscountPer} FROM {AccountsList} WHERE {Id} = ?"), {customerId}, 2);
    if (!customer)
        return sales;
    const double percent = num(customer->at(1));
    switch (customer->at(0).toInt()) {
    case 1: return num(prices.value(Wholesale));
    case 2: return num(prices.value(Special1));
    case 3: return num(prices.value(Special2));
    case 4: return num(prices.value(Cost));
    // Sales 200 at 10 percent gives 180.
    case 5: return sales - sales / 100 * percent;
    // The percent is of the sales price, not the cost: cost 120, sales 200 and 10 percent give
    // 140.
    case 6: return num(prices.value(Cost)) + sales / 100 * percent;
    default: return sales;
    }
}
