#pragma once

#include "report.h"
#include "vouchers.h"

class QWidget;

// The printed vouchers: the single-line receipt ("F4:Print Single"), the
// whole voucher on A4 ("F3:Print Full", and the journal's "Print").
namespace Vouchers {

enum class PrintKind { Single, Full };

// The layout of the voucher on screen (the header dataset's current row; the
// single print on the current line). Values are read while it is painted, so
// the datasets must stay on the voucher until the preview is closed.
Report voucherLayout(DataModule& dm, Kind kind, PrintKind what);

// Whether the kind prints the voucher in its present state: a receipt only
// once it is posted; payments and journals in any state.
bool printable(DataModule& dm, Kind kind);

// Previews the layout, or writes it to a PDF file when a path is given.
// False when nothing was printed. Throws ReportError when a file cannot be
// written.
bool printVoucher(DataModule& dm, Kind kind, PrintKind what, const QString& pdfPath = {}, QWidget* parent = nullptr);

} // namespace Vouchers
