#pragma once

#include <QString>
#include <optional>

class Connection;

// The document behind a statement or day book row, named by its ledger code
// ("RV", "PV", "JV", "PI", "SI", "SR", "PR") and its number as the row shows
// it. A row opens its document only when the document still exists and the
// user holds the right its screen asks for: a missing document never opens
// the screen on another one.
namespace DrillDown {

struct Target {
    QString code;
    qint64 number = 0;
    bool operator==(const Target&) const = default;
};

// The document, or nothing: another code, a number that is not a whole
// number, a document that is gone, a right the user lacks.
std::optional<Target> find(Connection& c, const QString& code, const QString& number);

} // namespace DrillDown
