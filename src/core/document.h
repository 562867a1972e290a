#pragma once

#include "dataset.h"
#include "steppedsearch.h"
#include "writtentogether.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <utility>

class Connection;
class Prompter;

// What tells one family of documents apart: where its rows are, how they
// are keyed and linked, which flag posts it and what the user calls it.
struct DocumentShape {
    Dataset& header;
    Dataset& lines;
    Dataset* serials = nullptr;  // the current line's serial numbers; none: a family without them
    QString key;                 // the header's key
    QString lineKey;             // the lines' key
    QString lineLink;            // the lines' column naming their header
    QString serialLink = {};     // the serials' column naming their line
    QString postedFlag = {};     // the header's flag, 1 once posted; empty: never posted
    QString noun = {};           // the document in messages ("Sales Return")
    QString station = {};        // the header's filter to this workstation's documents; empty: all
    QString serialOwner = {};    // the serials' column naming their header, when they carry one
    QString serialRows = {};     // which rows of a serial table that two books share are this book's
};

// What every document screen does alike to the document it shows: the
// current row of the shape's header, its lines and their serial numbers.
// A family derives from it, gives its shape and adds its own actions.
//
// Every action that writes several rows runs in one transaction (written());
// when the database refuses a row, everything is undone, the datasets read
// again what the database holds and the DbError goes on to the caller: the
// window shows it.
class Document {
public:
    // How an entry action ended.
    enum class Result { Done, Refused, Stopped };

    Document(Prompter& prompter, DocumentShape shape);
    virtual ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const DocumentShape& shape() const { return s_; }

    // The item list under the code and name boxes: a list of its own, so
    // that searching here moves no other screen's cursor.
    Dataset itemChoices;
    // Fills itemChoices as the boxes are typed into, without holding up the
    // keys typed meanwhile; what takes the list's row finishes it first.
    SteppedSearch itemSearch;

    // ------------------------------------------------------------ the document

    // Opened from the main menu: the documents read again, at the last one.
    virtual void openFromMainMenu();
    // The headers alone read again at the last one (the lines and serials
    // left as they are, closed when they are to be read later).
    void openHeadersAtEnd();
    // The datasets read again and standing on the document; false when it
    // is gone.
    virtual bool standOn(qint64 document);
    // The same on a family's datasets, for the postings, which have no
    // document object.
    static bool standOn(const DocumentShape& shape, qint64 document);

    // The navigator over the list of documents.
    enum class Move { First, Prior, Next, Last };
    void move(Move to);

    qint64 current() const;  // 0 when there is none (or a header is being inserted)
    bool posted() const;
    bool hasLines() const;
    // A document is current and may change.
    bool editable() const;
    // Its lines take no typing (posted, or locked as the family says).
    virtual bool readOnly() const { return posted(); }
    static bool editing(const Dataset& ds);

    // Stores the header or the line being edited; a row the rules refuse is
    // dropped.
    void storeHeader();
    virtual void storeLine();
    // A header box left after a change: what was typed is stored; a number
    // column takes a number only (other text is refused in words, never
    // stored as 0).
    bool storeHeaderText(const QString& field, const QString& text);

    // ------------------------------------------------------------ item list

    // Typing in the code or the name box: the item list filtered on what is
    // typed; false when the box is empty (the list hides).
    bool filterItemsByCode(const QString& typed);
    bool filterItemsByName(const QString& typed);
    // A double click or Enter on the item list: the item (`Stock.Lineno`) as
    // a new line.
    virtual Result addItem(qint64 itemKey);
    Result addChosenItem();

protected:
    Prompter& prompter_;

    Dataset& header() const { return s_.header; }
    Dataset& lines() const { return s_.lines; }
    Dataset& serials() const { return *s_.serials; }
    bool hasSerials() const { return s_.serials != nullptr; }
    Connection& db() const;

    // Runs a write of several rows in one transaction, back on the document
    // (read again) when the database refuses one.
    template <class Fn>
    auto written(Fn fn)
    {
        const qint64 id = current();
        return writtenTogether(db(), {s_.serials, &s_.lines, &s_.header}, fn, [this, id] { standOn(id); });
    }

    // A new header: `fill` gives its values, it is stored at once so that it
    // has its number, and the datasets stand on it. Its key; 0 when the
    // rules refused it.
    qint64 newDocument(const std::function<void(Dataset&)>& fill);
    // Values of the current row stored at once; false (the row as it was)
    // when the rules refuse them.
    static bool storeValues(Dataset& ds, std::initializer_list<std::pair<const char*, QVariant>> values);
    static void set(Dataset& ds, const char* field, const QVariant& value);
    // The row's columns, read in the order named, into those fields.
    static void setFromRow(Dataset& ds, const QVariantList& row, std::initializer_list<const char*> fields);
    // What was typed into a box as the field's value, stored at once.
    static bool storeTyped(Dataset& ds, const QString& field, const QString& text);

    // The current line and its serial numbers (the serials read again).
    void removeLine();
    // Every line and serial number of the document.
    void removeAllLines();
    // The current line's quantity is the number of its serials; the serials
    // read again.
    void lineQtyFromSerials();
    // After the header moved: its lines and serials read again.
    virtual void followHeader();
    // The header's filter when opened from the menu: the shape's station
    // filter unless the family narrows its list otherwise.
    virtual QString listFilter() const { return s_.station; }

private:
    DocumentShape s_;
    QString ownSerials() const;
    QVariantList ownSerialsParams(QVariantList params) const;
    bool showItems(const QString& typed, const QString& field);
};
