#pragma once

#include "catalog.h"

#include <QString>
#include <QStringList>

// The schema of the business database and of the workstation database
// ("Company.db"), read from the schema files built into the program.
namespace Schema {

// Reads schema text in the format of FORMAT.md; throws DbError naming the
// file and line of anything it cannot read.
void parse(const QString& text, const QString& fileName, Catalog& into);

const Catalog& business();
const Catalog& workstation();

} // namespace Schema
