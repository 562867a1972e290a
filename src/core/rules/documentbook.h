#pragma once

#include <QString>

// What the taxed and the tax-free book of a document family (sales,
// purchases) share: their statements are written once with {H} for the
// header table, {L} for the line table and {Q} for the book's stock
// quantity, and their serial numbers live in one table told apart by a
// `TaxFree` mark.
namespace DocumentBook {

// `sql` with the book's names put in. A posting names the same statements
// every time, so each text is worked out once per book and thread.
QString named(const QString& sql, const QString& header, const QString& lines, const QString& stockQty);

// The condition selecting the book's serial rows (`alias` the table's alias
// in the statement, or empty) and the mark its new rows take.
QString ownSerials(bool taxFree, const QString& alias);
int serialMark(bool taxFree);

} // namespace DocumentBook
