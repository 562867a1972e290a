/*
 * Splits UTF-8 text into one folded token per character for SQLite's FTS5. Registration fetches
 * the FTS5 interface from the connection and hands it the three callbacks; tokenize() then
 * decodes, folds and encodes each character in turn.
 */
#include "charactertokenizer.h"

#include "textfold.h"

#include <sqlite3.h>

namespace {

// Invalid UTF-8 is taken a byte at a time, as a character of its own.
char32_t nextCharacter(const unsigned char* s, int n, int& i)
{
    const unsigned char b = s[i];
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > n) {
        ++i;
        return b;
    }
    // Keeps the lead byte's payload bits: for D8 B4 the mask is 0x1F, leaving 0x18, and the next
    // byte's 0x34 makes 0x634.
    char32_t c = len == 1 ? b : b & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        c = (c << 6) | (s[i + k] & 0x3F);
    }
    i += len;
    return c;
}

int encode(char32_t c, char* out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

// The tokenizer keeps no state: every table shares one.
int create(void* shared, const char**, int, Fts5Tokenizer** out)
{
    *out = static_cast<Fts5Tokenizer*>(shared);
    return SQLITE_OK;
}

// Nothing to free: create() hands out the address of a static.
void destroy(Fts5Tokenizer*) {}

int tokenize(Fts5Tokenizer*, void* context, int, const char* text, int size,
             int (*token)(void*, int, const char*, int, int, int))
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    char folded[4];
    for (int i = 0; i < size;) {
        const int start = i;
        // Decoding moves i past the character, so start and i give its bytes in the original text,
        // even where the folded form has another length.
        const char32_t c = TextFold::fold(nextCharacter(bytes, size, i));
        if (const int rc = token(context, 0, folded, encode(c, folded), start, i); rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

fts5_api* fullTextApi(sqlite3* db)
{
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    // FTS5 writes its interface through this pointer during the step, and only if the type name
    // matches; otherwise api stays null.
    sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    return api;
}

} // namespace

bool registerCharacterTokenizer(sqlite3* db)
{
    // Static because its address outlives this call as every table's tokenizer handle; the value
    // is never read.
    static int shared = 0;
    fts5_api* api = fullTextApi(db);
    if (!api)
        return false;
    fts5_tokenizer tokenizer{create, destroy, tokenize};
    return api->xCreateTokenizer(api, "folded_characters", &shared, &tokenizer, nullptr) == SQLITE_OK;
}
