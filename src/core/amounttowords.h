#pragma once

#include <QString>

// A whole number in lower-case English words, as the quotation and cheque
// prints show their amounts: 1250 "one thousand, two hundred and fifty",
// 1005 "one thousand and five", 0 "zero", -7 "minus seven". The billions'
// group word is spelled " bllion", as the printed forms have always shown
// it. Never empty. Callers round the amount to a whole number first and add
// their currency name and " ONLY" themselves.
//
// Every 32-bit value is spelled, the most negative one included; larger
// values go on in the same groups (10^12 is "one thousand bllion").
QString AmountToWords(qint64 n);
