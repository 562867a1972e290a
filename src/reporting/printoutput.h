#pragma once

// Where a document's print goes: as its layout does it (F10), or always to
// the preview, to a printer (by name; empty: the default printer) or to a
// PDF file.
enum class InvoiceOutput { AsLayout, Preview, Printer, Pdf };
