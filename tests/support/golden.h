#pragma once

#include <QString>

// Compares an output whole with the golden file kept beside its test. With
// STORVANE_UPDATE_GOLDEN=1 the actual output is written to the file instead,
// for a change that is meant. A difference fails the running test.
void compareGolden(const QString& goldenFile, const QString& actual);
