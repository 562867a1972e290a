#pragma once

#include <QString>

enum class TLanguage { English, Turkish };

// Spells an amount in upper-case words for printed documents. Every screen
// and layout that prints an amount in words keeps one, set to English;
// callers pass 2 decimals and an empty money sign and put the currency name
// and a blank in front of the result themselves.
//
// The text keeps every blank of its words, exactly as the printed layouts
// were laid out against: " ONE  THOUSAND, TWO  HUNDRED ... .50 ". Amounts
// from 0 to 999 999 999 999 are spelled; above that only the first twelve
// digits are. A negative amount is spelled as its absolute value after
// " MINUS "; a value that is not a number gives an empty text. Never throws.
class TNumWord {
public:
    explicit TNumWord(TLanguage language = TLanguage::Turkish) : Language(language) {}

    TLanguage Language;

    QString Word(unsigned Des, const QString& MoneySign, double Value) const;
};
