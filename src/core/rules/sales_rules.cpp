/*
 * Sales registration is an empty function, without effect on datasets.
 */
#include "rules.h"

#include "datamodule.h"

void registerSalesRules(DataModule&)
{
}
