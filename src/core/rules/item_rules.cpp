/*
 * An item registration that leaves the data module it is given untouched.
 */
#include "rules.h"

#include "datamodule.h"

void registerItemRules(DataModule&)
{
}
