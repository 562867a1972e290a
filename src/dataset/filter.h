#pragma once

#include "dialect.h"
#include "fieldtype.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

class Dialect;

// A column that a filter may name: the SQL that reads it (already quoted)
// and the type that decides how literals compare with it.
struct FilterColumn {
    QString sql;
    FieldType type = FieldType::Text;
    // For a contains-pattern (no escapes, one character or more): a
    // condition with one "?" (the pattern) that selects at least every row
    // the pattern matches, through a search index; empty when there is no
    // index for a text of its length or it would not narrow the rows down.
    std::function<QString(const QString& pattern)> searchSql{};
    // The statement may read through an index of the column's folded
    // match: a pattern no letter case touches keeps the folded match beside
    // its cheaper unfolded one, for the index. False for a scan in key
    // order, which reads through none.
    bool indexed = false;
};

// Maps a name written in a filter ("Sales_Main_Id", "[Arabic_Name]", "qty")
// to its column; nullopt when the dataset has no such column.
using FilterColumnResolver = std::function<std::optional<FilterColumn>(const QString& name)>;

// A WHERE condition with positional "?" parameters, in order.
struct SqlCondition {
    QString sql;          // empty: every row passes
    QVariantList params;  // already converted for the dialect
    // " WHERE sql" to append to a statement, or nothing.
    QString clause() const { return sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + sql; }
};

// Translates a dataset filter text in the program's syntax
//   [Arabic_Name]  like '*abc*'     Sales_Main_Id = 5
//   PaymentType = 1 AND PDCClear=0  Date >= #2026-01-31# and date <= '2026-02-28'
//   (a = 1 or b <> 'x') and c is null
// into a parameterised condition. Typed text never reaches the SQL text.
// Throws FilterError naming the filter when it does not parse, names an
// unknown column, or holds a literal that does not convert to the column's
// type ('abc' against a number, a bad date).
//
// The language:
//  - Field names bare (letters, digits, _) or in [brackets] (any text but ]);
//    resolved through `resolve`. Keywords (AND OR NOT LIKE IS NULL TRUE FALSE)
//    in any letter case; precedence NOT > AND > OR; parentheses.
//  - Field op value, op one of = <> != < <= > >=. Values: numbers (12, -3.5,
//    1e3), 'text' or "text" (the quote doubled inside stands for itself),
//    #yyyy-mm-dd# or #yyyy-mm-dd hh:mm[:ss]#, true/false, null (= null and
//    <> null mean is null / is not null). The value is converted to the
//    column's type: '5' compares as 5 with a number column, 1/0/-1/true/false/
//    'true'/'false' with a Bool column, '2026-12-31' as a date with a Date or
//    DateTime column (ISO only; a time written against a Date column is
//    dropped), a number against a text column as its text.
//  - Text comparisons and LIKE ignore letter case.
//  - Field [NOT] LIKE 'pattern': * and % match any run of characters; ?, _
//    and everything else match themselves; \* \% and \\ stand for a literal
//    *, % and \ (a backslash before any other character is itself literal).
//  - Field IS [NOT] NULL; NOT (...).
//  - Nulls as the screens rely on: a row whose field is null passes
//    Field <> value, NOT (...) and NOT LIKE, and fails every other comparison.
//  - An empty or blank filter gives an empty condition (every row).
SqlCondition compileFilter(const QString& filter, const FilterColumnResolver& resolve,
                           const Dialect& dialect);

// A search index's query that finds every row the filter passes (and maybe
// more): the terms of its contains-searches (`term`: for a field and the
// text between a plain pattern's wildcards, the index and its query, empty
// when none), joined as the filter joins them. Empty when some row could
// pass without being found: a negation, a comparison or a search no index
// serves anywhere but beside another under an AND, or terms of different
// indexes under an OR. Throws FilterError as compileFilter does.
Dialect::RangeQuery indexQueryOf(const QString& filter,
                                 const std::function<Dialect::RangeQuery(const QString& field, const QString& text)>& term,
                                 const Dialect& dialect);

// Helpers for code that builds filter texts from values.
namespace FilterText {
// 'it''s' : a text literal with quotes doubled.
QString quoted(const QString& text);
// #2026-12-31# : a date literal that compares as a date whatever the locale
// (an invalid date gives null, so "Field = null" means is null).
QString date(const QDate& date);
// [Field]  like '*text*' built safely from typed text: each typed *, % or
// backslash gets a backslash before it, so that it matches literally.
QString contains(const QString& field, const QString& typed);
// [Field]  like 'text*' : the same, for text at the start.
QString startsWith(const QString& field, const QString& typed);
}
