#pragma once

#include <QString>
#include <array>

// The amounts every test of money's text checks: a half that the double
// stores a little below (342.825), a half cent, a negative half cent above
// a whole, and thousands. Screens, prints and exports show each the same.
struct MoneyCase {
    const char* name;
    double value;
    const char* plain;    // two decimals
    const char* grouped;  // with thousands separators
};

inline constexpr std::array<MoneyCase, 4> moneyCases{{
    {"half stored below", 342.825, "342.83", "342.83"},
    {"half cent", 0.005, "0.01", "0.01"},
    {"negative half cent", -1.005, "-1.01", "-1.01"},
    {"thousands", 1234567.891, "1234567.89", "1,234,567.89"},
}};
