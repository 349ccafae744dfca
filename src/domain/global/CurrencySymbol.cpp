/*
 * Keeps the currency symbol in a function-local static. Set also installs Format as
 * TField::CurrencyText, so money fields take up a later symbol without being set again.
 */
#include "domain/global/CurrencySymbol.h"

#include "engine/dataset/TField.h"

#include <QLocale>

namespace kv {

namespace {
QString &symbol()
{
    static QString current;
    return current;
}
} // namespace

QString CurrencySymbol::Text(int currencyIndex, int eurSymbolIndex)
{
    if (currencyIndex == 0)
        return QStringLiteral("fl ");
    return eurSymbolIndex != 0 ? QStringLiteral("eur ") : QStringLiteral("\u20AC ");
}

QString CurrencySymbol::Current()
{
    return symbol();
}

void CurrencySymbol::Set(const QString &text)
{
    symbol() = text;
    TField::CurrencyText = [](double amount) { return Format(amount); };
}

QString CurrencySymbol::Format(double amount)
{
    const QString number = QLocale().toString(amount < 0 ? -amount : amount, 'f', 2);
    // The sign goes before the symbol: -1234.5 with "fl " gives "-fl 1,234.50" in an English
    // locale.
    return (amount < 0 ? QStringLiteral("-") : QString()) + symbol() + number;
}

} // namespace kv
