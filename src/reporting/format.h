#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// The number and date masks the system's screens and reports are written with.
//
// Number masks: `0` a digit always shown, `#` a digit shown
// when significant, `,` anywhere in the integer part turns on thousands
// separators, `.` the decimal point; other text before or after the digits is
// kept ("0 %"). The value shown is first taken to 15 significant digits and
// then rounded half away from zero, so 2.675 shows as 2.68. A negative value
// gets a leading minus unless it shows as zero.
//
// "%n" (thousands separators) and "%f" (none) give two decimals, "%.3n" three;
// text around the specifier is kept.
QString formatNumber(double value, const QString& mask);

// Money as every screen, print and export shows it: two decimals, halves
// away from zero (342.825 shows as 342.83, whatever digits the double holds
// beyond the fifteenth), with thousands separators where the layout or grid
// has them. Amounts stay stored as computed; only their text is rounded.
enum class MoneySeparators { None, Thousands };
QString formatMoney(double value, MoneySeparators separators = MoneySeparators::None);
// The amount as formatMoney shows it (342.825 gives 342.83), for a figure
// worked out from one shown: the change given on a paid total.
double roundMoney(double value);
// The mask that shows money so through formatNumber and formatValue, for
// columns and grids that take a mask: "0.00" or "#,##0.00".
QString moneyMask(MoneySeparators separators);

// The magnitude of a value with a fixed number of decimals, rounded as the
// masks round, without sign or separators: 1234.565 with 2 gives "1234.57".
QString formatFixed(double value, int decimals);

// Date and time masks: d dd ddd dddd, m mm mmm mmmm, yy yyyy, h hh, n nn, s ss,
// AM/PM (or am/pm) for a 12-hour clock; "m" right after an hour means minutes.
// Text in quotes and any other character is copied as it stands.
QString formatDateTime(const QDateTime& value, const QString& mask);
QString formatDate(const QDate& value, const QString& mask);

// Numbers through formatNumber, dates through formatDateTime ("dd/mm/yyyy" when
// the mask is empty), anything else as text. Null gives an empty text.
QString formatValue(const QVariant& value, const QString& mask);
