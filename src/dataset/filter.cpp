/*
 * Compiles filter text into an SQL condition with bound parameters. The text is cut into tokens, a
 * recursive parser builds a tree from them, and a translator walks the tree, writing a question
 * mark for a literal and appending its value at the same moment, so marks and values stay in step.
 * A second walk over the same kind of tree yields a search index query instead, or nothing when an
 * index cannot serve the filter. Errors in the text leave as a FilterError from any of these
 * stages. The helpers at the end work the other way and write filter text that this parser reads
 * back.
 */
#include "filter.h"

#include "dberror.h"
#include "dialect.h"
#include "textfold.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <memory>
#include <vector>

// The filter language in short (the screens' filter syntax, with the usual
// SQL precedence NOT > AND > OR):
//
//   expr        := term { OR term }
//   term        := factor { AND factor }
//   factor      := NOT factor | '(' expr ')' | condition
//   condition   := field op value
//                | field [NOT] LIKE text
//                | field IS [NOT] NULL
//   field       := name | '[' any text but ']' ']'
//   op          := = | <> | != | < | <= | > | >=
//   value       := [+|-] number | 'text' | "text" | #date# | TRUE | FALSE | NULL
//
// Every literal is converted to the column's type and bound as a parameter.
// A null field passes <> and NOT (...), and fails everything else.

namespace {

// Bounds the recursion of the parser and of the walks over its tree. 200 nested parentheses pass;
// one more is refused.
constexpr int kMaxDepth = 200;            // nesting of parentheses and NOT
constexpr qsizetype kMaxQuotedFilter = 200;  // filter text shown in an error

// ---------------------------------------------------------------- tokens

enum class Tok { End, Name, Number, Text, Date, Op, LParen, RParen, Plus, Minus };

struct Token {
    Tok kind = Tok::End;
    QString text;      // name, literal text, operator, or the number as written
    bool bracketed = false;  // a [name]
    qsizetype pos = 0;       // 0-based offset in the filter
};

// Never returns, which is why callers may end a branch or a whole function with it.
[[noreturn]] void fail(const QString& filter, const QString& why)
{
    QString shown = filter;
    if (shown.size() > kMaxQuotedFilter)
        shown = shown.left(kMaxQuotedFilter) + QStringLiteral("...");
    // Both values go in with one arg call, so a %1 or %2 inside the filter, as in like 'a%1', is
    // not taken for a place marker.
    throw FilterError(QStringLiteral("Invalid filter \"%1\": %2").arg(shown, why));
}

QString shorten(const QString& s, qsizetype max = 40)
{
    return s.size() > max ? s.left(max) + QStringLiteral("...") : s;
}

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.isMark(); }

// The list ends with an End token even for blank text, so the parser has a token to look at
// wherever it stands.
std::vector<Token> tokenize(const QString& f)
{
    std::vector<Token> out;
    const qsizetype n = f.size();
    qsizetype i = 0;
    while (true) {
        while (i < n && f[i].isSpace())
            ++i;
        Token t;
        t.pos = i;
        if (i >= n) {
            out.push_back(t);
            return out;
        }
        const QChar c = f[i];
        if (c == u'[') {
            const qsizetype close = f.indexOf(u']', i + 1);
            if (close < 0)
                fail(f, QStringLiteral("missing ] after position %1").arg(i + 1));
            t.kind = Tok::Name;
            t.bracketed = true;
            // Inner spaces are kept as typed; the translator tries the name like this before it
            // tries it trimmed.
            t.text = f.mid(i + 1, close - i - 1);
            if (t.text.trimmed().isEmpty())
                fail(f, QStringLiteral("empty field name at position %1").arg(i + 1));
            i = close + 1;
        } else if (c == u'\'' || c == u'"') {
            // Text literal; the quote character doubled stands for itself.
            QString text;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                // Only the quote that opened the text can end it. 'it''s' and "it's" both give
                // it's: in the first the pair adds one quote and the scan goes on, in the second
                // the apostrophe is an ordinary character.
                if (f[j] == c) {
                    if (j + 1 < n && f[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                // Copy the run up to the next quote in one go (long literals).
                qsizetype k = f.indexOf(c, j);
                // With no further quote the run reaches the end of the filter, the loop stops and
                // closed stays false.
                if (k < 0)
                    k = n;
                text += QStringView(f).mid(j, k - j);
                j = k;
            }
            if (!closed)
                fail(f, QStringLiteral("unterminated text starting at position %1").arg(i + 1));
            t.kind = Tok::Text;
            t.text = text;
            i = j + 1;
        } else if (c == u'#') {
            const qsizetype close = f.indexOf(u'#', i + 1);
            if (close < 0)
                fail(f, QStringLiteral("unterminated date starting at position %1").arg(i + 1));
            t.kind = Tok::Date;
            // Only the delimiters are checked here. Whether the text is a date is decided once the
            // column's type is known.
            t.text = f.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && f[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < n && f[j].isDigit())
                ++j;
            if (j < n && f[j] == u'.') {
                ++j;
                while (j < n && f[j].isDigit())
                    ++j;
            }
            // The exponent is read ahead with k and taken over only if digits follow. "2.5e-3" is
            // one number, while "2e" is the number 2 followed by the name e.
            if (j < n && (f[j] == u'e' || f[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (f[k] == u'+' || f[k] == u'-'))
                    ++k;
                if (k < n && f[k].isDigit()) {
                    while (k < n && f[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            t.kind = Tok::Number;
            t.text = f.mid(i, j - i);
            i = j;
        } else if (isNameStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isNamePart(f[j]))
                ++j;
            t.kind = Tok::Name;
            t.text = f.mid(i, j - i);
            i = j;
        } else if (c == u'(') {
            t.kind = Tok::LParen;
            t.text = c;
            ++i;
        } else if (c == u')') {
            t.kind = Tok::RParen;
            t.text = c;
            ++i;
        } else if (c == u'+' || c == u'-') {
            // A sign is a token of its own and is joined to its number by parseValue, so "- 5"
            // with a space is also -5.
            t.kind = c == u'+' ? Tok::Plus : Tok::Minus;
            t.text = c;
            ++i;
        } else if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
            // At the end of the text next is a null character, which matches none of the
            // two-character operators.
            const QChar next = i + 1 < n ? f[i + 1] : QChar();
            t.kind = Tok::Op;
            // The longer operators are tried first, since "<=" would otherwise come out as "<" and
            // "=".
            if ((c == u'<' && (next == u'>' || next == u'=')) || (c == u'>' && next == u'=')
                || (c == u'!' && next == u'=')) {
                t.text = QString(c) + next;
                i += 2;
            } else if (c == u'!') {
                fail(f, QStringLiteral("unexpected \"!\" at position %1").arg(i + 1));
            } else {
                t.text = c;
                ++i;
            }
            // One spelling for unequal, so later steps need to test for <> alone.
            if (t.text == u"!=")
                t.text = QStringLiteral("<>");
        } else {
            fail(f, QStringLiteral("unexpected \"%1\" at position %2").arg(c).arg(i + 1));
        }
        out.push_back(t);
    }
}

// ---------------------------------------------------------------- tree

enum class LitKind { Number, Text, Date, Bool, Null };

// The value stays as text until the column is known: 007 is bound as "007" for a text column and
// as 7 for an integer one.
struct Literal {
    LitKind kind = LitKind::Null;
    QString text;   // number as written (with sign), text, date text
    bool boolean = false;
};

// Which members count depends on kind. A Compare node that leaves the parser does not hold a null
// literal, because parseCondition has turned it into IsNull. The strings are the node's own, so
// the tree does not depend on the tokens.
struct Node {
    enum Kind { And, Or, Not, Compare, Like, IsNull } kind = Compare;
    std::vector<std::unique_ptr<Node>> children;  // And/Or: two or more; Not: one
    QString field;                      // Compare/Like/IsNull
    QString op;                         // Compare: = <> < <= > >=
    Literal value;                      // Compare/Like
    bool negated = false;               // IsNull: IS NOT NULL
};

// Brackets take the special meaning away: [and] is a field, and is a connective. Upper and lower
// case are the same.
bool isKeyword(const Token& t, const char* word)
{
    return t.kind == Tok::Name && !t.bracketed && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// One method for each level of the grammar, each calling the one that binds tighter. The filter is
// held by reference for the error messages, so it must outlive the parser. Tokens are cut in the
// constructor, which can therefore already throw.
class Parser {
public:
    explicit Parser(const QString& filter) : filter_(filter), toks_(tokenize(filter)) {}

    std::unique_ptr<Node> parse()
    {
        auto root = parseOr(0);
        // parseOr stops at the first token it cannot use, so anything left over is an error: in "a
        // = 1 b = 2" it stops at b.
        if (peek().kind != Tok::End) {
            if (peek().kind == Tok::RParen)
                fail(filter_, QStringLiteral("unbalanced \")\" at position %1").arg(peek().pos + 1));
            fail(filter_, QStringLiteral("unexpected %1").arg(describe(peek())));
        }
        return root;
    }

private:
    const Token& peek() const { return toks_[pos_]; }
    // The reference stays good after the step forward, since the token list does not change once
    // built; parseCondition and parseValue rely on this. End is not stepped over, so the position
    // cannot leave the list.
    const Token& take()
    {
        const Token& t = toks_[pos_];
        if (t.kind != Tok::End)
            ++pos_;
        return t;
    }

    QString describe(const Token& t) const
    {
        if (t.kind == Tok::End)
            return QStringLiteral("end of filter");
        QString shown;
        switch (t.kind) {
        case Tok::Name: shown = t.bracketed ? u'[' + t.text + u']' : t.text; break;
        case Tok::Text: shown = u'\'' + t.text + u'\''; break;
        case Tok::Date: shown = u'#' + t.text + u'#'; break;
        default: shown = t.text; break;
        }
        return QStringLiteral("\"%1\" at position %2").arg(shorten(shown)).arg(t.pos + 1);
    }

    // Called from parseFactor alone, which is enough: parentheses and NOT both go deeper through
    // it.
    void checkDepth(int depth) const
    {
        if (depth > kMaxDepth)
            fail(filter_, QStringLiteral("nested too deeply"));
    }

    // A chain "a AND b AND c" becomes one node with three children, so that
    // a long filter does not make a deep tree.
    static std::unique_ptr<Node> join(Node::Kind kind, std::unique_ptr<Node> first,
                                      std::unique_ptr<Node> next)
    {
        // Only the left side is looked at, because the chain grows there. "(a AND b) AND c" also
        // becomes one node of three, while "a AND (b AND c)" keeps its inner node; the meaning is
        // the same.
        if (first->kind == kind) {
            first->children.push_back(std::move(next));
            return first;
        }
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->children.push_back(std::move(first));
        n->children.push_back(std::move(next));
        return n;
    }

    std::unique_ptr<Node> parseOr(int depth)
    {
        // Reading whole AND chains first is what makes AND bind tighter: "a OR b AND c" becomes Or
        // of a and And(b, c).
        auto left = parseAnd(depth);
        while (isKeyword(peek(), "or")) {
            take();
            left = join(Node::Or, std::move(left), parseAnd(depth));
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd(int depth)
    {
        auto left = parseFactor(depth);
        while (isKeyword(peek(), "and")) {
            take();
            left = join(Node::And, std::move(left), parseFactor(depth));
        }
        return left;
    }

    std::unique_ptr<Node> parseFactor(int depth)
    {
        checkDepth(depth);
        if (isKeyword(peek(), "not")) {
            take();
            auto n = std::make_unique<Node>();
            n->kind = Node::Not;
            // NOT takes just the next factor: in "NOT a = 1 AND b = 2" it covers the first
            // condition only. Repeated NOTs count as nesting.
            n->children.push_back(parseFactor(depth + 1));
            return n;
        }
        if (peek().kind == Tok::LParen) {
            // Kept so that the message can point at the parenthesis left open.
            const Token open = take();
            auto inner = parseOr(depth + 1);
            if (peek().kind != Tok::RParen)
                fail(filter_, QStringLiteral("missing \")\" for \"(\" at position %1, found %2")
                                  .arg(open.pos + 1)
                                  .arg(describe(peek())));
            take();
            // Parentheses leave no node behind; their effect is in the shape of the tree.
            return inner;
        }
        return parseCondition();
    }

    std::unique_ptr<Node> parseCondition()
    {
        const Token& name = peek();
        // A reserved word can be a field only in brackets: "null = 1" is refused, "[null] = 1" is
        // read.
        if (name.kind != Tok::Name || (!name.bracketed && isReserved(name)))
            fail(filter_, QStringLiteral("expected a field name, found %1").arg(describe(name)));
        take();
        auto n = std::make_unique<Node>();
        n->field = name.text;

        const Token& t = peek();
        if (t.kind == Tok::Op) {
            take();
            n->kind = Node::Compare;
            n->op = t.text;
            n->value = parseValue(t);
            // SQL's = NULL is never true, so "a = null" is turned into IS NULL and "a <> null"
            // into IS NOT NULL. The order operators have no such reading and are refused.
            if (n->value.kind == LitKind::Null) {
                if (n->op != u"=" && n->op != u"<>")
                    fail(filter_, QStringLiteral("null can only be compared with = or <>"));
                n->kind = Node::IsNull;
                n->negated = n->op == u"<>";
            }
            return n;
        }
        bool notLike = false;
        if (isKeyword(t, "not")) {
            take();
            // After a field name NOT can only belong to LIKE; the other uses of NOT stand before
            // the field or after IS.
            if (!isKeyword(peek(), "like"))
                fail(filter_, QStringLiteral("expected LIKE after NOT, found %1").arg(describe(peek())));
            notLike = true;
        }
        if (isKeyword(peek(), "like")) {
            const Token& like = take();
            n->kind = Node::Like;
            if (peek().kind != Tok::Text)
                fail(filter_, QStringLiteral("expected a quoted pattern after %1, found %2")
                                  .arg(describe(like), describe(peek())));
            n->value.kind = LitKind::Text;
            n->value.text = take().text;
            // Written as NOT around the LIKE, so "a NOT LIKE 'x*'" gives the same rows as "NOT a
            // LIKE 'x*'", those with a null field included.
            if (notLike) {
                auto wrap = std::make_unique<Node>();
                wrap->kind = Node::Not;
                wrap->children.push_back(std::move(n));
                return wrap;
            }
            return n;
        }
        if (isKeyword(t, "is")) {
            take();
            n->kind = Node::IsNull;
            if (isKeyword(peek(), "not")) {
                take();
                n->negated = true;
            }
            // The word itself is required here, so "a IS 5" fails.
            if (!isKeyword(peek(), "null"))
                fail(filter_, QStringLiteral("expected NULL after IS, found %1").arg(describe(peek())));
            take();
            return n;
        }
        // Ends the method for any other token, so a field name alone is not a condition.
        fail(filter_, QStringLiteral("expected an operator after %1, found %2")
                          .arg(describe(name), describe(t)));
    }

    static bool isReserved(const Token& t)
    {
        static const char* const words[] = {"and", "or", "not", "like", "is", "null", "true", "false"};
        for (const char* w : words)
            if (isKeyword(t, w))
                return true;
        return false;
    }

    Literal parseValue(const Token& op)
    {
        Literal lit;
        const Token& t = peek();
        if (t.kind == Tok::Plus || t.kind == Tok::Minus) {
            const bool minus = t.kind == Tok::Minus;
            take();
            if (peek().kind != Tok::Number)
                fail(filter_, QStringLiteral("expected a number after %1").arg(describe(t)));
            lit.kind = LitKind::Number;
            // A plus is dropped and a minus becomes part of the text, so number() gets "5" or
            // "-5".
            lit.text = (minus ? QStringLiteral("-") : QString()) + take().text;
            return lit;
        }
        switch (t.kind) {
        case Tok::Number: lit.kind = LitKind::Number; break;
        case Tok::Text: lit.kind = LitKind::Text; break;
        case Tok::Date: lit.kind = LitKind::Date; break;
        case Tok::Name:
            // Of the names, only true, false and null are values. Any other falls through to the
            // error, so two fields cannot be compared with each other.
            if (isKeyword(t, "true") || isKeyword(t, "false")) {
                lit.kind = LitKind::Bool;
                lit.boolean = isKeyword(t, "true");
                break;
            }
            if (isKeyword(t, "null")) {
                lit.kind = LitKind::Null;
                break;
            }
            [[fallthrough]];
        default:
            fail(filter_, QStringLiteral("expected a value after %1, found %2")
                              .arg(describe(op), describe(t)));
        }
        // Shared by all literal kinds; for true and false the value is in boolean and the text is
        // only the word as typed.
        lit.text = take().text;
        return lit;
    }

    const QString& filter_;
    std::vector<Token> toks_;
    size_t pos_ = 0;
};

// ---------------------------------------------------------------- SQL

QDateTime parseIsoDateTime(const QString& s, bool* hasTime)
{
    *hasTime = false;
    const QString t = s.trimmed();
    // A day alone is tried first and means midnight.
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        return QDateTime(d, QTime(0, 0));
    static const QString formats[] = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"),
        QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-ddTHH:mm")};
    for (const QString& f : formats) {
        // The format has to fit the whole text, so a day followed by stray words matches none of
        // them.
        const QDateTime dt = QDateTime::fromString(t, f);
        if (dt.isValid()) {
            *hasTime = true;
            return dt;
        }
    }
    // An invalid date-time tells the caller that nothing fitted.
    return {};
}

// Writes the SQL and gathers the parameters in one walk. A second call of sql would add to the
// same list, so an instance serves one tree. The filter, resolver and dialect are held by
// reference and must outlive it.
class Translator {
public:
    Translator(const QString& filter, const FilterColumnResolver& resolve, const Dialect& dialect)
        : filter_(filter), resolve_(resolve), dialect_(dialect) {}

    QString sql(const Node& n)
    {
        switch (n.kind) {
        case Node::And:
        case Node::Or: {
            QStringList parts;
            // Children go from left to right, the order in which their question marks appear in
            // the joined text.
            for (const auto& child : n.children)
                parts << sql(*child);
            const QString sep = n.kind == Node::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
            // The outer parentheses keep the group whole wherever it is put: Or(a, And(b, c))
            // becomes "(a OR (b AND c))".
            return u'(' + parts.join(sep) + u')';
        }
        case Node::Not:
            // Two-valued: a condition that is unknown (null field) counts as
            // false, so NOT lets such rows pass, as <> does.
            return QStringLiteral("((%1) IS NOT TRUE)").arg(sql(*n.children.front()));
        case Node::IsNull: {
            // The column's type is not looked at, so this is the one test open to a Blob field.
            const FilterColumn c = column(n.field);
            return QStringLiteral("%1 IS %2NULL").arg(c.sql, n.negated ? QStringLiteral("NOT ") : QString());
        }
        case Node::Like: {
            const FilterColumn c = column(n.field);
            if (c.type == FieldType::Blob)
                fail(filter_, QStringLiteral("field \"%1\" cannot be searched with like").arg(n.field));
            const QString pattern = likePattern(n.value.text);
            // The pattern is bound as text whatever the column's type. Each question mark added
            // further down needs one more copy, up to three in all; as the copies are equal, their
            // order among themselves does not matter.
            params_.append(dialect_.toDatabase(FieldType::Text, pattern));
            QString like = dialect_.likeCaseInsensitive(c.sql, c.type, QStringLiteral("?"));
            const QString unfolded = TextFold::caseless(pattern) ? dialect_.likeCaseless(c.sql, c.type, QStringLiteral("?")) : QString();
            // Without an index the cheaper match replaces the folded one, and the single parameter
            // already bound serves it.
            if (!unfolded.isEmpty() && !c.indexed) {
                like = unfolded;
            } else if (!unfolded.isEmpty()) {
                // The cheap match first: the folded one, which the search
                // index serves, then runs only on the rows it keeps.
                params_.append(dialect_.toDatabase(FieldType::Text, pattern));
                like = QStringLiteral("(%1 AND %2)").arg(unfolded, like);
            }
            // Asked only for columns that offer a search and for patterns it can serve; an empty
            // answer leaves the plain match.
            const QString narrow = c.searchSql && indexSearchable(pattern) ? c.searchSql(pattern) : QString();
            if (narrow.isEmpty())
                return like;
            // The index narrows the rows down; the pattern itself still
            // decides, so the rows are exactly those of the plain scan.
            params_.append(dialect_.toDatabase(FieldType::Text, pattern));
            return QStringLiteral("(%1 AND %2)").arg(like, narrow);
        }
        case Node::Compare: {
            const FilterColumn c = column(n.field);
            // number() may change this: 2.5 against an integer column is bound as Float, since
            // cutting it to 2 would change the result of the comparison.
            FieldType bindType = c.type;
            const QVariant v = convert(n, c.type, &bindType);
            params_.append(dialect_.toDatabase(bindType, v));
            const QString cmp = c.type == FieldType::Text
                                    ? dialect_.compareTextCaseInsensitive(c.sql, n.op, QStringLiteral("?"))
                                    : QStringLiteral("%1 %2 ?").arg(c.sql, n.op);
            // In SQL NULL <> 5 is unknown and would drop the row, so null is let in by hand. The
            // column's SQL appears twice but only one value is bound, so it must not bring a
            // question mark of its own.
            if (n.op == u"<>")
                return QStringLiteral("(%1 OR %2 IS NULL)").arg(cmp, c.sql);
            return cmp;
        }
        }
        return {};
    }

    QVariantList params() const { return params_; }

private:
    FilterColumn column(const QString& name) const
    {
        std::optional<FilterColumn> c = resolve_ ? resolve_(name) : std::nullopt;
        // A second try without outer spaces, made only when there are some: [ Name ] is looked up
        // as typed, then as Name.
        if (!c && name.trimmed() != name)
            c = resolve_(name.trimmed());
        if (!c)
            fail(filter_, QStringLiteral("unknown field \"%1\"").arg(shorten(name)));
        return *c;
    }

public:
    // * and % match any run of characters; \* \% \\ stand for the character
    // itself; everything else (including _ and ?) is literal.
    // A search index finds "contains" patterns that hold no other wildcard
    // and nothing escaped.
    static bool indexSearchable(const QString& pattern)
    {
        // Takes a finished pattern from likePattern, not the typed text. Three is the least that
        // leaves a character between the two percent signs; "%" and "%%" have nothing to search
        // for.
        if (pattern.size() < 3 || !pattern.startsWith(u'%') || !pattern.endsWith(u'%'))
            return false;
        const QStringView inner = QStringView(pattern).mid(1, pattern.size() - 2);
        for (const QChar c : inner)
            if (c == u'%' || c == u'_' || c == u'\\')
                return false;
        return true;
    }

    // The result counts on backslash being the escape character of the SQL LIKE. Typed 50\%*
    // becomes 50\%%: the escaped percent stays literal and the star turns into the wildcard. Typed
    // a_b* becomes a\_b%.
    static QString likePattern(const QString& typed)
    {
        QString out;
        out.reserve(typed.size() + 8);
        auto literal = [&out](QChar c) {
            if (c == u'%' || c == u'_' || c == u'\\')
                out += u'\\';
            out += c;
        };
        for (qsizetype i = 0; i < typed.size(); ++i) {
            const QChar c = typed[i];
            // A backslash is an escape only before *, % or another backslash. Elsewhere it stands
            // for itself and is doubled, so c:\dir becomes c:\\dir.
            if (c == u'\\' && i + 1 < typed.size()
                && (typed[i + 1] == u'*' || typed[i + 1] == u'%' || typed[i + 1] == u'\\')) {
                literal(typed[++i]);
            } else if (c == u'*' || c == u'%') {
                out += u'%';
            } else {
                literal(c);
            }
        }
        return out;
    }

private:
    // Shows the value as it would be written in a filter, cut short if long. It does not return,
    // so the cases of convert that end with it do not run into the next one.
    [[noreturn]] void cannot(const Node& n, const QString& what) const
    {
        QString shown;
        switch (n.value.kind) {
        case LitKind::Text: shown = u'\'' + shorten(n.value.text) + u'\''; break;
        case LitKind::Date: shown = u'#' + shorten(n.value.text) + u'#'; break;
        case LitKind::Bool: shown = n.value.boolean ? QStringLiteral("true") : QStringLiteral("false"); break;
        default: shown = shorten(n.value.text); break;
        }
        fail(filter_, QStringLiteral("%1 is not %2 for field \"%3\"").arg(shown, what, shorten(n.field)));
    }

    QVariant number(const Node& n, FieldType colType, FieldType* bindType) const
    {
        // Quoted numbers come here too, so ' 12 ' is read as 12.
        const QString s = n.value.text.trimmed();
        bool ok = false;
        // Whole numbers are tried first to keep them exact: 9007199254740993 would be rounded if
        // it went through a double.
        const qlonglong whole = s.toLongLong(&ok);
        if (ok) {
            *bindType = colType == FieldType::Float ? FieldType::Float : FieldType::Integer;
            return colType == FieldType::Float ? QVariant(double(whole)) : QVariant(whole);
        }
        const double d = s.toDouble(&ok);  // C locale: '.' is the decimal point
        if (!ok || !qIsFinite(d))
            cannot(n, QStringLiteral("a number"));
        *bindType = FieldType::Float;  // 2.5 against an integer column stays 2.5
        return QVariant(d);
    }

    // Gives the literal as the Qt type to bind, or throws when it does not suit the column.
    // bindType comes in as the column's type and is changed for numbers only.
    QVariant convert(const Node& n, FieldType colType, FieldType* bindType) const
    {
        const Literal& lit = n.value;
        switch (colType) {
        case FieldType::Integer:
        case FieldType::Float:
            if (lit.kind == LitKind::Number || lit.kind == LitKind::Text)
                return number(n, colType, bindType);
            cannot(n, QStringLiteral("a number"));
        case FieldType::Text:
            // Numbers and dates are taken as typed: 1.50 stays "1.50", and #2024-01-05# is bound
            // without its marks.
            if (lit.kind == LitKind::Text || lit.kind == LitKind::Number || lit.kind == LitKind::Date)
                return QVariant(lit.text);
            cannot(n, QStringLiteral("a text"));
        case FieldType::Bool: {
            if (lit.kind == LitKind::Bool)
                return QVariant(lit.boolean);
            const QString s = lit.text.trimmed().toLower();
            // Only clear spellings count: 2 or 'maybe' is refused here rather than taken for true
            // or false.
            if (lit.kind == LitKind::Number || lit.kind == LitKind::Text) {
                if (s == u"1" || s == u"-1" || s == u"true" || s == u"t" || s == u"yes")
                    return QVariant(true);
                if (s == u"0" || s == u"false" || s == u"f" || s == u"no")
                    return QVariant(false);
            }
            cannot(n, QStringLiteral("a boolean (true, false, 1 or 0)"));
        }
        case FieldType::Date:
        case FieldType::DateTime: {
            if (lit.kind != LitKind::Date && lit.kind != LitKind::Text)
                cannot(n, QStringLiteral("a date"));
            bool hasTime = false;
            const QDateTime dt = parseIsoDateTime(lit.text, &hasTime);
            if (!dt.isValid())
                cannot(n, QStringLiteral("a date (write it as #yyyy-mm-dd# or #yyyy-mm-dd hh:mm:ss#)"));
            // A time of day is dropped for a Date column. For a DateTime column a day alone stands
            // for its midnight, so = #2024-03-05# finds 00:00:00 and not the rest of the day.
            if (colType == FieldType::Date)
                return QVariant(dt.date());
            return QVariant(dt);
        }
        case FieldType::Blob:
            fail(filter_, QStringLiteral("field \"%1\" cannot be compared").arg(shorten(n.field)));
        }
        cannot(n, QStringLiteral("a valid value"));
    }

    const QString& filter_;
    const FilterColumnResolver& resolve_;
    const Dialect& dialect_;
    QVariantList params_;
};

} // namespace

// Throws FilterError when the text cannot be read, names an unknown field or holds a value that
// does not suit its column.
SqlCondition compileFilter(const QString& filter, const FilterColumnResolver& resolve,
                           const Dialect& dialect)
{
    // Blank text gives an empty condition without parameters, so callers have to be ready for
    // empty SQL.
    if (filter.trimmed().isEmpty())
        return {};
    Parser parser(filter);
    const std::unique_ptr<Node> tree = parser.parse();
    Translator tr(filter, resolve, dialect);
    SqlCondition out;
    // This must come before params(), because writing the SQL is what fills the list.
    out.sql = tr.sql(*tree);
    out.params = tr.params();
    return out;
}

namespace {

// Gives a query that finds at least the rows the node lets through, or an empty one when that
// cannot be promised. It may find more rows, so it does not replace the condition itself.
Dialect::RangeQuery indexQueryOf(const Node& n,
                                 const std::function<Dialect::RangeQuery(const QString&, const QString&)>& term,
                                 const Dialect& dialect)
{
    switch (n.kind) {
    case Node::Like: {
        const QString pattern = Translator::likePattern(n.value.text);
        if (!Translator::indexSearchable(pattern))
            return {};
        // The search gets the bare text: "%abc%" is passed on as abc.
        const Dialect::RangeQuery q = term(n.field, pattern.mid(1, pattern.size() - 2));
        return q.query.isEmpty() ? Dialect::RangeQuery{} : q;
    }
    case Node::And:
    case Node::Or: {
        const bool all = n.kind == Node::And;
        QString index;
        QStringList queries;
        for (const auto& child : n.children) {
            const Dialect::RangeQuery q = indexQueryOf(*child, term, dialect);
            // Under an AND one term that finds every row passing is enough.
            if (q.query.isEmpty() || (!index.isEmpty() && q.index != index)) {
                if (all)
                    continue;
                return {};
            }
            // The first usable term settles the index for the whole group.
            index = q.index;
            queries << q.query;
        }
        if (queries.isEmpty())
            return {};
        return {index, queries.size() == 1 ? queries.front() : dialect.joinRangeQueries(queries, all)};
    }
    // Compare, IsNull and Not get no index query. Under an AND they are passed over; under an OR
    // they rule the index out.
    default:
        return {};
    }
}

} // namespace

// Reads the filter anew with the same parser, so bad syntax throws FilterError here as well. Field
// names are not resolved; term receives them as typed.
Dialect::RangeQuery indexQueryOf(const QString& filter,
                                 const std::function<Dialect::RangeQuery(const QString& field, const QString& text)>& term,
                                 const Dialect& dialect)
{
    if (filter.trimmed().isEmpty())
        return {};
    Parser parser(filter);
    return indexQueryOf(*parser.parse(), term, dialect);
}

namespace FilterText {

// The counterpart of the tokenizer's doubled quote: O'Brien becomes 'O''Brien' and is read back as
// O'Brien.
QString quoted(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString date(const QDate& date)
{
    // An invalid date becomes the word null, so a filter put together as field = date then tests
    // for an empty field.
    if (!date.isValid())
        return QStringLiteral("null");
    return QLatin1Char('#') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('#');
}

namespace {

// The field in brackets and the typed text with *, % and \ made literal.
std::pair<QString, QString> likeParts(const QString& field, const QString& typed)
{
    QString name = field.trimmed();
    // The caller may pass the name with or without brackets; they are taken off here so that the
    // result has just one pair.
    if (name.startsWith(u'[') && name.endsWith(u']') && name.size() >= 2)
        name = name.mid(1, name.size() - 2);
    QString escaped;
    escaped.reserve(typed.size() + 8);
    for (const QChar c : typed) {
        // These are the characters that likePattern reads as special. An underscore needs no
        // backslash, as it is literal in the filter language.
        if (c == u'\\' || c == u'*' || c == u'%')
            escaped += u'\\';
        escaped += c;
    }
    return {u'[' + name + u']', escaped};
}

} // namespace

QString contains(const QString& field, const QString& typed)
{
    const auto [name, escaped] = likeParts(field, typed);
    // Escaping comes first, then the stars, then the quotes, so the added stars stay wildcards.
    // Typed 50% gives '*50\%*', which likePattern turns into %50\%%. With nothing typed the
    // pattern ends up as %%, which matches any text but not a null field.
    return name + QStringLiteral("  like ") + quoted(u'*' + escaped + u'*');
}

QString startsWith(const QString& field, const QString& typed)
{
    const auto [name, escaped] = likeParts(field, typed);
    // Without a leading star the pattern does not begin with a wildcard when text was typed, so
    // indexSearchable turns it down and the plain match does the work.
    return name + QStringLiteral("  like ") + quoted(escaped + u'*');
}

} // namespace FilterText
