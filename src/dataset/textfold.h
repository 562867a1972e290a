#pragma once

#include <QString>
#include <string_view>

// Letter case is ignored the same way everywhere: in searches, in filters and
// in comparisons of barcodes and names, on SQLite (where the engine's own
// NOCASE and LIKE know only A to Z) and on PostgreSQL. A text is folded one
// character at a time to its lower-case form, for every alphabet ("Ü" finds
// "ü", "Ж" finds "ж").
namespace TextFold {

// The folded text. Anything that indexes or compares folded text (a search
// index, say) folds with this, so that it finds what a plain search finds.
QString fold(const QString& text);
char32_t fold(char32_t c);

// Whether no letter case touches `text`: each character folds to itself and
// is no part of what another character folds to (digits, blanks,
// punctuation, letters of alphabets without case such as Arabic). Matched
// without folding, such a text finds exactly the rows a folded match finds.
bool caseless(const QString& text);

// Compares two UTF-8 texts as folded, in code point order (for ASCII the
// order SQLite's NOCASE gives). <0, 0 or >0.
int compareUtf8(std::string_view a, std::string_view b);

// SQL LIKE on UTF-8 texts, ignoring case: % matches any run of characters,
// _ any one character, and `escape` (0: none) makes the next one literal.
bool likeUtf8(std::string_view pattern, std::string_view text, char32_t escape);

} // namespace TextFold

class QSqlDatabase;

// Replaces SQLite's NOCASE collation and its like() function on an open
// SQLite connection by ones that fold every letter as TextFold does. Text
// columns are declared NOCASE, so comparisons and their indexes follow.
// Returns false when the connection is not a Qt SQLite connection.
bool registerSqliteTextFolding(const QSqlDatabase& db);
