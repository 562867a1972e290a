#include "numword.h"

#include "format.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {


struct WordTables {
    const char* units[10];
    const char* tens[10];
    const char* teens[10];  // 11 to 19; empty where tens and units are spoken
    const char* hundred;
    const char* groupNames[5];  // from the highest group down; the units group has none
    int groups;
    bool bareHundred;   // one hundred is the hundred word alone
    bool bareThousand;  // one thousand is the thousands name alone
    const char* minus;
};

// Every word carries its own blanks; together they are the whole spacing of
// the printed text, so they stay exactly as they are, "TWELVE" included.
const WordTables english = {
    {"", " ONE ", " TWO ", " THREE ", " FOUR ", " FIVE ", " SIX ", " SEVEN ", " EIGHT ", " NINE "},
    {"", " TEN ", " TWENTY ", " THIRTY ", " FOURTY ", " FIFTY ", " SIXTY ", " SEVENTY ", " EIGHTY ", " NINETY "},
    {"", " ELEVEN ", "TWELVE", " THIRTEEN ", " FOURTEEN ", " FIFTEEN ", " SIXTEEN ", " SEVENTEEN ", " EIGHTEEN ",
     " NINETEEN "},
    " HUNDRED ",
    {" BILLION,", " MILLION,", " THOUSAND,", ""},
    4,
    false,
    false,
    " MINUS ",
};

// Turkish says "YÜZ" and "BİN" for one hundred and one thousand, and builds
// 11 to 19 from ten and a unit.
const WordTables turkish = {
    {"", " BİR ", " İKİ ", " ÜÇ ", " DÖRT ", " BEŞ ", " ALTI ", " YEDİ ", " SEKİZ ", " DOKUZ "},
    {"", " ON ", " YİRMİ ", " OTUZ ", " KIRK ", " ELLİ ", " ALTMIŞ ", " YETMİŞ ", " SEKSEN ", " DOKSAN "},
    {"", "", "", "", "", "", "", "", "", ""},
    " YÜZ ",
    {" TRİLYON,", " MİLYAR,", " MİLYON,", " BİN,", ""},
    5,
    true,
    true,
    " EKSİ ",
};

QString spell(const WordTables& w, unsigned decimals, const QString& moneySign, double value)
{
    if (!std::isfinite(value))
        return QString();

    // Only the first 20 characters count, so a huge number of decimals need
    // not be written out in full.
    const QString text = formatFixed(value, static_cast<int>(std::min(decimals, 400u))).left(20);
    const int point = text.indexOf(QLatin1Char('.'));
    QString integer = point >= 0 ? text.left(point) : text;
    const QString fraction = point >= 0 ? text.mid(point + 1, 5) : QString();

    const int width = 3 * w.groups;
    if (integer.size() < width)
        integer = QString(width - integer.size(), QLatin1Char('0')) + integer;

    QString out;
    for (int g = 0; g < w.groups; ++g) {
        const QString group = integer.mid(3 * g, 3);
        if (group == QLatin1String("000"))
            continue;
        const int h = group[0].digitValue();
        const int t = group[1].digitValue();
        const int o = group[2].digitValue();
        if (w.bareThousand && g == w.groups - 2 && group == QLatin1String("001")) {
            out += QString::fromUtf8(w.groupNames[g]);
            continue;
        }
        if (h > 0) {
            if (h > 1 || !w.bareHundred)
                out += QString::fromUtf8(w.units[h]);
            out += QString::fromUtf8(w.hundred);
        }
        if (t == 1 && o > 0 && *w.teens[o]) {
            out += QString::fromUtf8(w.teens[o]);
        } else {
            if (t > 0)
                out += QString::fromUtf8(w.tens[t]);
            if (o > 0)
                out += QString::fromUtf8(w.units[o]);
        }
        out += QString::fromUtf8(w.groupNames[g]);
    }
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    if (!out.isEmpty())
        out += QLatin1Char(' ') + moneySign;

    // A negative amount rounded to nothing is spelled as the zero it prints as.
    const bool shownNonZero = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isDigit() && c != QLatin1Char('0');
    });
    if (value < 0 && shownNonZero)
        out.prepend(QString::fromUtf8(w.minus));
    return out;
}

} // namespace

QString TNumWord::Word(unsigned Des, const QString& MoneySign, double Value) const
{
    switch (Language) {
    case TLanguage::English:
        return spell(english, Des, MoneySign, Value);
    case TLanguage::Turkish:
        return spell(turkish, Des, MoneySign, Value);
    }
    return QString();
}
