#pragma once

#include "dberror.h"

#include <QString>
#include <QVariant>

class Connection;
class Dataset;

// A kind of document (an invoice, a return, a transfer ...) whose header row
// carries a posted flag: once posted, neither the header nor its lines nor
// its serial numbers may change until it is un-posted.
struct PostedDocument {
    QString headerTable;
    QString headerKey;
    QString postedFlag;  // 1 when posted
    QString noun;        // "invoice", "transfer": what the refusal calls it
};

// A change refused because the document is posted in the database, whatever
// the screen showed.
class DocumentPosted : public DbError {
public:
    using DbError::DbError;
};

namespace PostedGuard {

// The message a refused change shows.
QString refusal(const PostedDocument& doc);

// Takes the document's header row inside the caller's transaction by a
// conditional write, so that a posting from another workstation waits for
// this transaction or has already committed; throws DocumentPosted when the
// document is posted. False when there is no such document.
bool take(Connection& c, const PostedDocument& doc, const QVariant& documentKey);

// Every store and delete of the dataset's rows runs in one transaction that
// first takes the document named by the row's linkField (the header's own
// key for the header dataset, whose new rows are not checked).
void guard(Dataset& ds, const PostedDocument& doc, const QString& linkField);

// Rows of a table that two kinds of document share (serial numbers of the
// taxed and the tax-free invoices): a row is this document's only when its
// lineField names a row of lineTable (key lineKey) whose lineLink is the
// row's linkField too.
void guardThroughLine(Dataset& ds, const PostedDocument& doc, const QString& linkField, const QString& lineField,
                      const QString& lineTable, const QString& lineKey, const QString& lineLink);

} // namespace PostedGuard
