/*
 * Hands the registering functions of the sales, item, ledger, purchase and order rules to
 * DatasetRules, in that order, in one call.
 */
#include "families.h"

#include "item_rules.h"
#include "ledger_rules.h"
#include "order_rules.h"
#include "purchase_rules.h"
#include "rules.h"
#include "sales_rules.h"

namespace DocumentFamilies {

void registerRules()
{
    DatasetRules::add(registerSalesRules);
    DatasetRules::add(registerItemRules);
    DatasetRules::add(registerLedgerRules);
    DatasetRules::add(registerPurchaseRules);
    DatasetRules::add(registerOrderRules);
}

} // namespace DocumentFamilies
