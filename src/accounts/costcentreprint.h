#pragma once

#include "costcentres.h"

class QWidget;

namespace CostCentres {

// "Print" of the cost-centre report: the rows as the report screen shows
// them under the centre's name, heading and total rows in bold, on A4
// landscape; previewed, or written to a PDF file when a path is given.
// Nothing is printed without rows (false). Throws ReportError when the file
// cannot be written, DbError when the rows cannot be laid out.
bool printReport(const QList<ReportRow>& rows, const QString& centreName, const QString& pdfPath = {},
                 QWidget* parent = nullptr);

} // namespace CostCentres
