#pragma once

#include <QString>
#include <vector>

class Connection;
struct TableDef;

// A typed text of many characters is found through the search index as a
// phrase of its trigrams. Trigrams that most rows hold (the digits every
// barcode of a shop starts with) make the phrase cost their whole posting
// lists; any part of the text finds at least the rows the text does, so
// the index is asked for the part that costs least and the search's own
// condition keeps the rows that hold the whole text.
namespace SearchNarrowing {

// A run of adjacent trigrams: the first and how many.
struct Run {
    qsizetype first = 0;
    qsizetype count = 0;
};

// Of trigrams held by `rows[i]` rows each (the i-th starting at the
// text's i-th character), the run whose phrase costs least: its posting
// lists read, plus the rows it hands over looked up and checked.
Run cheapestRun(const std::vector<double>& rows);

// The part of `text` (whole characters, three or more) the search index
// of `column` is best asked for. The text itself where it has a single
// trigram, where the engine has no such index, or where a part would be
// asked of another index than the text.
QString cheapestPart(Connection& conn, const TableDef& table, const QString& column, const QString& text);

// The trigrams' rows counted so far are counted again when next asked (a
// benchmark's text as the first typed).
void forgetCounts();

} // namespace SearchNarrowing
