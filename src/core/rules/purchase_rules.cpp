/*
 * Takes a data module for purchases and changes nothing on it.
 */
#include "rules.h"

#include "datamodule.h"

void registerPurchaseRules(DataModule&)
{
}
