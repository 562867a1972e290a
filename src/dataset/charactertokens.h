#pragma once

#include <QString>
#include <QStringView>

struct sqlite3;

// On SQLite a text of one or two characters, which no trigram holds, is
// found through a full-text table of tokens that triggers made of built-in
// functions only write for every row, so that any SQLite writing the file
// keeps it (see the SQLite dialect). For each search column, tagged by a
// letter (a, b, ... in the order of the table's search columns), a row holds:
//   - tag + the code point of each of its characters ("a1592"),
//   - tag + code point + "x" + code point of each two adjacent ones
//     ("a1592x1585"),
//   - tag + "z" when its text is longer than the positions the triggers
//     read, so that such a row is a candidate for every text.
// The characters are stored as they are written; the search asks for every
// character that folds as the typed one does (TextFold), so that the rows
// found hold at least those the search's own LIKE finds.
namespace CharacterTokens {

// The full-text query of the rows whose column (tagged `tag`) may hold
// `text`: each two adjacent characters, or the one character of a text of
// one, in any of their letter cases. Empty for an empty text.
QString query(QStringView text, QChar tag);

// The full-text query of the rows of a trigram table (SQLite's "trigram"
// tokenizer, letter case folded) whose text may hold `text`, three
// characters or more: the text as a phrase, and where it holds a letter
// that the tokenizer's folding keeps apart from one TextFold folds alike
// (Turkish "İ" and "i", Georgian capitals), the phrase with each of them.
// Empty when that would be too many phrases.
QString trigramPhrases(QStringView text);
// Whether `text` holds such a letter.
bool foldedApart(QStringView text);

// search_characters(pattern, tag): query() of a contains-pattern ("%text%").
bool registerFunction(sqlite3* db);

} // namespace CharacterTokens
