/*
 * Spells a whole number in English by taking off the largest group first and spelling each group's
 * count with the same recursive function. The public function removes the sign and answers zero
 * itself, because the recursive part gives an empty text for zero.
 */
#include "amounttowords.h"

namespace {

const char* const units[] = {"",     "one",     "two",      "three",    "four",    "five",    "six",
                             "seven", "eight",   "nine",     "ten",      "eleven",  "twelve",  "thirteen",
                             "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const char* const tens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

struct Group {
    quint64 size;
    const char* word;
};
// Must stay in descending order: each step of the loop passes on only the remainder of the larger
// group.
const Group groups[] = {{1000000000, " bllion, "}, {1000000, " million, "}, {1000, " thousand, "}};

QString trimmedWithoutComma(const QString& r)
{
    QString t = r.trimmed();
    if (t.endsWith(QLatin1Char(',')))
        t.chop(1);
    return t;
}

QString words(quint64 n)
{
    QString r;
    // 1250 takes the thousand group with count 1, giving "one thousand, ", and leaves 250 for the
    // hundreds and tens below.
    for (const Group& g : groups)
        if (n >= g.size) {
            r += words(n / g.size) + QLatin1String(g.word);
            n %= g.size;
        }
    if (n > 99) {
        r += words(n / 100) + QLatin1String(" hundred");
        n %= 100;
    }
    // 1005 has "one thousand, " here with 5 left; the comma goes before " and " is added.
    if (n > 0 && !r.isEmpty())
        r = trimmedWithoutComma(r) + QLatin1String(" and ");
    if (n > 19) {
        r += QLatin1String(tens[n / 10]) + QLatin1Char(' ');
        n %= 10;
    }
    if (n > 0)
        r += QLatin1String(units[n]);
    return trimmedWithoutComma(r);
}

} // namespace

QString AmountToWords(qint64 n)
{
    // The magnitude is taken unsigned, so the most negative value has one too.
    const quint64 magnitude = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    if (magnitude == 0)
        return QStringLiteral("zero");
    // "minus" stands apart from the number's own words: -7 is "minus seven",
    // never "minus and seven".
    const QString w = words(magnitude);
    return n < 0 ? QStringLiteral("minus ") + w : w;
}
