/*
 * Registering order rules binds nothing to the data module's datasets.
 */
#include "rules.h"

#include "datamodule.h"

void registerOrderRules(DataModule&)
{
}
