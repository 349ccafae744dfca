#pragma once

#include <QString>

namespace kv {

// The program-wide currency symbol that every currency amount is shown with ("fl ",
// "eur " or the euro sign and a blank). Setting it also makes the money fields of every
// dataset show their amounts with it.
class CurrencySymbol {
public:
    // Standard currency 0 (guilder) gives "fl "; any other gives "eur " when the euro symbol
    // choice is non-zero (the letters), else the euro sign followed by a blank.
    static QString Text(int currencyIndex, int eurSymbolIndex);
    static QString Current();
    static void Set(const QString &symbol);
    // An amount as money fields show it: the symbol, then the number with two decimals
    // and the locale's separators.
    static QString Format(double amount);
};

} // namespace kv
