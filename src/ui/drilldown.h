#pragma once

#include <QString>
#include <functional>

// The screens that open a document behind a report row by its ledger code.
// Each subsystem adds the screens it owns at start-up; a report window asks
// by code and number, so it needs none of those screens itself.
namespace DocumentOpeners {

using Open = std::function<void(qint64 number)>;
void add(const QString& code, Open open);

// Opens the row's document when it exists and the user may see it
// (DrillDown::find); codes without a screen open nothing. False when
// nothing was opened.
bool open(const QString& code, const QString& number);

} // namespace DocumentOpeners
