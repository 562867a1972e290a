#pragma once

#include <QString>

// Which documents count in a period's figures: those posted. An open
// document is a draft (every new invoice and POS sale starts as one, and a
// refused save leaves one behind); a VAT return or a summary built from
// drafts would hand the tax office a wrong figure. The header tables of both
// books' sales and purchase invoices, of sales and purchase returns and of
// the VAT payment sessions carry the flag.
namespace PostedDocuments {

// The header table's posted flag (1: posted); empty for a table that has none.
QString flag(const QString& headerTable);

// The filter text, in the datasets' syntax, that keeps the header table's
// posted documents, joined to `filter` (a period, a kind) when one is given.
QString filter(const QString& headerTable, const QString& filter = {});

// The same as an SQL condition with {braced} names on the header table's own
// columns (prefixed with `alias.` when one is given), for statements that
// sum a period.
QString condition(const QString& headerTable, const QString& alias = {});

} // namespace PostedDocuments
