#pragma once

#include <QVariantList>
#include <QtGlobal>

class Connection;

namespace PriceList {

// An item's prices as the customers' price lists read them, in this order:
// `Sales_Price`, `wholesaleprice`, `Sprice1`, `SPrice2`, cost `Unit_Prince`.
enum Column { Sales, Wholesale, Special1, Special2, Cost };

// The unit price for the customer (`AccountsList.Id`) by his account's
// `pricetype` and `DiscountPer`; a cash customer (0), an unknown one or an
// unknown list pays the sales price.
double price(Connection& c, qint64 customerId, const QVariantList& prices);

} // namespace PriceList
