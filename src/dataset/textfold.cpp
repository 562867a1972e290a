/*
 * Lets SQLite compare and match text by folded characters instead of raw bytes.
 * registerSqliteTextFolding puts two callbacks on a connection, and SQLite then calls them with
 * UTF-8 bytes, which they pass to compareUtf8 and likeUtf8. Both decode one code point at a time
 * and fold it with the same function the QString overload uses, so SQL and program code agree on
 * what is equal. The only state kept between calls is likeUtf8's per-thread buffers.
 */
#include "textfold.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>
#include <cstring>
#include <vector>

namespace {

// Reads one code point; a malformed byte stands for itself so that any
// bytes compare consistently.
char32_t nextCodePoint(std::string_view s, size_t& i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        // Gives 0xDC80 to 0xDCFF, surrogate values that well-formed UTF-8 never encodes, so a
        // stray byte does not equal a real character.
        return 0xDC00 + b0;
    }
    // The sequence is cut off by the end of the text: a final C3 with nothing after it becomes
    // 0xDCC3.
    if (i + extra >= s.size()) {
        ++i;
        return 0xDC00 + b0;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is read afresh:
            // C3 41 gives 0xDCC3, then "A".
            ++i;
            return 0xDC00 + b0;
        }
        // Each continuation byte adds six bits: C3 9C gives 0x03, then 0xC0 | 0x1C = 0xDC, "Ü".
        cp = (cp << 6) | (b & 0x3F);
    }
    i += extra + 1;
    return cp;
}

void decodeFolded(std::string_view s, std::vector<char32_t>& out)
{
    out.clear();
    size_t i = 0;
    while (i < s.size())
        out.push_back(TextFold::fold(nextCodePoint(s, i)));
}

// SQLite passes lengths in bytes and does not promise a terminating zero, so the views are built
// from the lengths.
int nocaseCollation(void*, int na, const void* a, int nb, const void* b)
{
    return TextFold::compareUtf8(std::string_view(static_cast<const char*>(a), size_t(na)),
                                 std::string_view(static_cast<const char*>(b), size_t(nb)));
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // like(pattern, text[, escape]) for "text LIKE pattern [ESCAPE escape]".
    for (int k = 0; k < argc; ++k)
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    char32_t escape = 0;
    if (argc == 3) {
        // The text is fetched before its byte count, here and below, because fetching may convert
        // the value to UTF-8 and change its length.
        const auto* e = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
        const std::string_view es(e, size_t(sqlite3_value_bytes(argv[2])));
        size_t i = 0;
        if (!es.empty())
            escape = nextCodePoint(es, i);
        // One code point must use up the whole text: "ab" leaves i at 1 of 2 and is an error,
        // while a two-byte "é" passes.
        if (es.empty() || i != es.size()) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int np = sqlite3_value_bytes(argv[0]);
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int nt = sqlite3_value_bytes(argv[1]);
    sqlite3_result_int(ctx, TextFold::likeUtf8(std::string_view(p, size_t(np)), std::string_view(t, size_t(nt)), escape) ? 1 : 0);
}

} // namespace

namespace TextFold {

// One code point in, one out, so folding never changes how many characters a LIKE "_" has to
// match.
char32_t fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toLower(c);
}

bool caseless(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        // Folding yields letters and combining marks only (the dotted capital
        // I folds to an i and a combining dot): characters of other kinds,
        // and letters that have no case, never come out of another one.
        switch (QChar::category(c)) {
        case QChar::Letter_Other:
        case QChar::Number_DecimalDigit:
        case QChar::Separator_Space:
        case QChar::Punctuation_Connector:
        case QChar::Punctuation_Dash:
        case QChar::Punctuation_Open:
        case QChar::Punctuation_Close:
        case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other:
        case QChar::Symbol_Math:
        case QChar::Symbol_Currency:
        case QChar::Symbol_Modifier:
            break;
        // Cased letters land here, as do combining marks and letter-like numbers such as Roman
        // numerals. An empty text never gets this far and counts as caseless.
        default:
            return false;
        }
        if (fold(c) != c || QChar::toUpper(c) != c || QChar::toTitleCase(c) != c || QChar::toCaseFolded(c) != c)
            return false;
    }
    return true;
}

QString fold(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        const char32_t f = fold(c);
        // A fold may lie above 0xFFFF (U+10400 gives U+10428) and then takes two UTF-16 units.
        if (QChar::requiresSurrogates(f)) {
            out += QChar(QChar::highSurrogate(f));
            out += QChar(QChar::lowSurrogate(f));
        } else {
            out += QChar(char16_t(f));
        }
    }
    return out;
}

int compareUtf8(std::string_view a, std::string_view b)
{
    size_t i = 0;
    size_t j = 0;
    // Equal plain bytes fold alike: barcodes mostly share long prefixes,
    // skipped eight bytes at a time.
    constexpr quint64 high = 0x8080808080808080ULL;
    while (i + 8 <= a.size() && i + 8 <= b.size()) {
        quint64 wa, wb;
        std::memcpy(&wa, a.data() + i, 8);
        std::memcpy(&wb, b.data() + i, 8);
        // The words are equal, so testing one for non-ASCII bytes is enough. Skipping such a word
        // could leave i in the middle of a character, and decoding would then start on a
        // continuation byte.
        if (wa != wb || (wa & high) != 0)
            break;
        i += 8;
    }
    j = i;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (ca == cb && ca < 0x80) {
            ++i;
            ++j;
            continue;
        }
        // Order is decided on folded values: "_" (95) sorts before "A", which counts as 97,
        // although the raw byte of "A" is 65.
        if (ca < 0x80 && cb < 0x80) {
            const char32_t fa = fold(char32_t(ca));
            const char32_t fb = fold(char32_t(cb));
            if (fa != fb)
                return fa < fb ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        // The offsets may part here: the Kelvin sign takes three bytes and "k" one, yet both fold
        // to "k".
        const char32_t fa = fold(nextCodePoint(a, i));
        const char32_t fb = fold(nextCodePoint(b, j));
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    // One text is a prefix of the other as folded, and the longer sorts last: "ab" comes before
    // "AB1".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool likeUtf8(std::string_view pattern, std::string_view text, char32_t escape)
{
    enum Kind : char32_t { Literal, AnyOne, AnyRun };
    struct Tok {
        Kind kind;
        char32_t c;
    };
    // LIKE runs once per row, so the buffers keep their capacity between calls; being per thread,
    // they need no lock.
    thread_local std::vector<Tok> toks;
    thread_local std::vector<char32_t> pat;
    thread_local std::vector<char32_t> str;
    decodeFolded(pattern, pat);
    decodeFolded(text, str);
    // The pattern is already folded when it is scanned, so an escape of "X" has to be looked for
    // as "x".
    const char32_t foldedEscape = escape ? fold(escape) : 0;
    toks.clear();
    for (size_t k = 0; k < pat.size(); ++k) {
        const char32_t c = pat[k];
        // Tested before the wildcards, so an escaped % becomes a literal. An escape that ends the
        // pattern has nothing to escape and stands for itself.
        if (foldedEscape && c == foldedEscape && k + 1 < pat.size())
            toks.push_back({Literal, pat[++k]});
        else if (c == U'%') {
            if (toks.empty() || toks.back().kind != AnyRun)
                toks.push_back({AnyRun, 0});
        } else if (c == U'_')
            toks.push_back({AnyOne, 0});
        else
            toks.push_back({Literal, c});
    }
    // The usual wildcard walk: on a mismatch, let the last % take one more character.
    size_t ti = 0;
    size_t si = 0;
    size_t star = SIZE_MAX;
    size_t mark = 0;
    while (si < str.size()) {
        if (ti < toks.size() && (toks[ti].kind == AnyOne || (toks[ti].kind == Literal && toks[ti].c == str[si]))) {
            ++ti;
            ++si;
        } else if (ti < toks.size() && toks[ti].kind == AnyRun) {
            // The run is first taken as empty; star and mark record where to resume if that fails.
            star = ti++;
            mark = si;
        } else if (star != SIZE_MAX) {
            // With "%ab" on "aab", "b" meets the second "a", so mark moves to 1 and "ab" is tried
            // again from there and matches. Only the latest % needs retrying, since whatever
            // precedes it has already matched at the earliest place.
            ti = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    // Any % left over matches the empty rest, as in "ab%" on "ab".
    while (ti < toks.size() && toks[ti].kind == AnyRun)
        ++ti;
    return ti == toks.size();
}

} // namespace TextFold

// Registration holds for this one connection. It has to come before NOCASE columns are used there,
// because an index is kept in the order of the collation that wrote it.
bool registerSqliteTextFolding(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    if (!h)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    bool ok = sqlite3_create_collation_v2(h, "NOCASE", SQLITE_UTF8, nullptr, nocaseCollation, nullptr) == SQLITE_OK;
    // `ok` stands last so that each registration is attempted even after an earlier one failed.
    // LIKE with an ESCAPE clause calls the three-argument form, hence two entries.
    ok = sqlite3_create_function_v2(h, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    ok = sqlite3_create_function_v2(h, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    return ok;
}
