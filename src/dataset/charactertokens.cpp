#include "charactertokens.h"

#include "textfold.h"

#include <QHash>
#include <QList>
#include <QScopeGuard>
#include <QStringList>
#include <sqlite3.h>

#include <algorithm>
#include <future>
#include <vector>

namespace {

using FoldMap = QHash<char32_t, std::vector<char32_t>>;

// Every character mapped to the others that fold to it: about a million
// folds, 4 to 20 ms.
FoldMap buildFoldMap()
{
    FoldMap m;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const char32_t f = TextFold::fold(c);
        if (f != c)
            m[f].push_back(c);
    }
    return m;
}

// Made on a thread of its own from the first SQLite connection on, so that
// the first short text searched does not wait for it (its statement is cut
// after a few milliseconds on the event loop).
const std::shared_future<FoldMap>& foldMap()
{
    static const std::shared_future<FoldMap> map = std::async(std::launch::async, buildFoldMap).share();
    return map;
}

const FoldMap& foldedFrom()
{
    return foldMap().get();
}

// Every character that folds as c does, c among them.
std::vector<char32_t> foldingAlike(char32_t c)
{
    const char32_t f = TextFold::fold(c);
    std::vector<char32_t> out;
    if (TextFold::fold(f) == f)
        out.push_back(f);
    if (const auto hit = foldedFrom().constFind(f); hit != foldedFrom().cend())
        out.insert(out.end(), hit->begin(), hit->end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// For each character whose letters folding alike (TextFold) the trigram
// tokenizer folds to more than one letter: one letter of each of those.
// Asked of SQLite itself (a table in memory and its vocabulary), since its
// folding is its own and older than Qt's.
QHash<char32_t, std::vector<char32_t>> buildKeptApart()
{
    QHash<char32_t, std::vector<char32_t>> apart;
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        sqlite3_close(db);
        return apart;
    }
    const auto close = qScopeGuard([db] { sqlite3_close(db); });
    if (sqlite3_exec(db,
                     "CREATE VIRTUAL TABLE f USING fts5(x, tokenize='trigram');"
                     "CREATE VIRTUAL TABLE v USING fts5vocab(f, 'instance');",
                     nullptr, nullptr, nullptr)
        != SQLITE_OK)
        return apart;
    std::vector<std::vector<char32_t>> groups;
    for (auto it = foldedFrom().cbegin(); it != foldedFrom().cend(); ++it) {
        std::vector<char32_t> g = *it;
        if (TextFold::fold(it.key()) == it.key())
            g.push_back(it.key());
        groups.push_back(std::move(g));
    }
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO f (rowid, x) VALUES (?, ?)", -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& g : groups)
        for (char32_t c : g) {
            // Three characters: one trigram, the letter first.
            const QByteArray text = (QString::fromUcs4(&c, 1) + QStringLiteral("##")).toUtf8();
            sqlite3_bind_int64(insert, 1, c);
            sqlite3_bind_text(insert, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    QHash<char32_t, char32_t> folded;
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db, "SELECT doc, term FROM v", -1, &read, nullptr);
    while (sqlite3_step(read) == SQLITE_ROW) {
        const QString term = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read, 1)),
                                               sqlite3_column_bytes(read, 1));
        if (!term.isEmpty())
            folded.insert(char32_t(sqlite3_column_int64(read, 0)), term.toUcs4().front());
    }
    sqlite3_finalize(read);
    for (const auto& g : groups) {
        QHash<char32_t, char32_t> kinds;  // the tokenizer's letter: one of the group folded to it
        for (char32_t c : g)
            kinds.insert(folded.value(c, c), c);
        if (kinds.size() < 2)
            continue;
        std::vector<char32_t> one(kinds.cbegin(), kinds.cend());
        std::sort(one.begin(), one.end());
        for (char32_t c : g)
            apart.insert(c, one);
    }
    return apart;
}

const QHash<char32_t, std::vector<char32_t>>& keptApart()
{
    static const QHash<char32_t, std::vector<char32_t>> apart = buildKeptApart();
    return apart;
}

void searchCharacters(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto text = [](sqlite3_value* v) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    };
    QString pattern = text(argv[0]);
    const QString tag = text(argv[1]);
    while (pattern.startsWith(QLatin1Char('%')))
        pattern.remove(0, 1);
    while (pattern.endsWith(QLatin1Char('%')))
        pattern.chop(1);
    const QString q = tag.size() == 1 ? CharacterTokens::query(pattern, tag.front()) : QString();
    if (q.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = q.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

namespace CharacterTokens {

QString query(QStringView text, QChar tag)
{
    const QList<uint> characters = text.toUcs4();
    if (characters.isEmpty())
        return {};
    const QString longText = QString(tag) + QLatin1Char('z');
    auto alternatives = [&](const QStringList& tokens) {
        return QLatin1Char('(') + (tokens + QStringList{longText}).join(QStringLiteral(" OR ")) + QLatin1Char(')');
    };
    auto single = [&](char32_t c) {
        QStringList out;
        for (char32_t v : foldingAlike(c))
            out << QString(tag) + QString::number(v);
        return out;
    };
    if (characters.size() == 1)
        return alternatives(single(characters.front()));
    QStringList pairs;
    for (qsizetype i = 0; i + 1 < characters.size(); ++i) {
        QStringList tokens;
        const std::vector<char32_t> second = foldingAlike(characters[i + 1]);
        for (const QString& first : single(characters[i]))
            for (char32_t v : second)
                tokens << first + QLatin1Char('x') + QString::number(v);
        pairs << alternatives(tokens);
    }
    return pairs.join(QStringLiteral(" AND "));
}

QString trigramPhrases(QStringView text)
{
    // More phrases than this (a text of many such letters) are not worth
    // asking: the caller reads the table instead.
    constexpr size_t MaxPhrases = 16;
    std::vector<QString> phrases{QString()};
    for (const uint c : text.toUcs4()) {
        const auto hit = keptApart().constFind(char32_t(c));
        const std::vector<char32_t> letters = hit == keptApart().cend() ? std::vector<char32_t>{char32_t(c)} : *hit;
        if (phrases.size() * letters.size() > MaxPhrases)
            return {};
        std::vector<QString> longer;
        for (const QString& p : phrases)
            for (char32_t l : letters)
                longer.push_back(p + (l == U'"' ? QStringLiteral("\"\"") : QString::fromUcs4(&l, 1)));
        phrases = std::move(longer);
    }
    if (phrases.front().isEmpty())
        return {};
    QStringList quoted;
    for (const QString& p : phrases)
        quoted << QLatin1Char('"') + p + QLatin1Char('"');
    return QLatin1Char('(') + quoted.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

bool foldedApart(QStringView text)
{
    for (const uint c : text.toUcs4())
        if (keptApart().contains(char32_t(c)))
            return true;
    return false;
}

bool registerFunction(sqlite3* db)
{
    foldMap();
    return sqlite3_create_function_v2(db, "search_characters", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      searchCharacters, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

} // namespace CharacterTokens
