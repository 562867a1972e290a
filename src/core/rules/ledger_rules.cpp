/*
 * The ledger registration sets no handler and keeps no state.
 */
#include "rules.h"

#include "datamodule.h"

void registerLedgerRules(DataModule&)
{
}
