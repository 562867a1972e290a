#include "charactertokens.h"

#include "textfold.h"

#include <QHash>
#include <QList>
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

bool registerFunction(sqlite3* db)
{
    foldMap();
    return sqlite3_create_function_v2(db, "search_characters", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      searchCharacters, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

} // namespace CharacterTokens
