#pragma once

#include "connection.h"

// How to reach the database `database` on the test server that scripts/test
// started (STORVANE_TEST_PGHOST and the rest).
ConnectionParams testServerParams(const QString& database);
