#pragma once

struct sqlite3;

// The full-text tokenizer "folded_characters" on an SQLite connection: each
// character of a text, folded as TextFold folds it, is a token of its own,
// so that a full-text table finds the rows holding a text of one or two
// characters (a phrase of them), which no trigram holds. Every connection
// that writes a table indexed with it needs it. Returns false when the
// engine has no full-text search.
bool registerCharacterTokenizer(sqlite3* db);
