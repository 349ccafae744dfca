#include "domain/cultivardb/CodeTables.h"

namespace kv {

namespace {
const QString unknownCode = QStringLiteral("????");
}

QString QtyUnitName(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("Kg");
    case 1:
        return QStringLiteral("Stuks");
    default:
        return unknownCode;
    }
}

int QtyUnitFromText(const QString &text)
{
    const QString word = text.trimmed().toUpper();
    // Only the two quantity words give 1, so "KG", empty text and any misspelling all give 0.
    return word == QLatin1String("STUKS") || word == QLatin1String("AANTAL") ? 1 : 0;
}

QString GebruikstypeName(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("Leverbaar");
    case 1:
        return QStringLiteral("Plantgoed");
    case 2:
        return QStringLiteral("Ongeraapt");
    case 3:
        return QStringLiteral("Overig");
    default:
        return unknownCode;
    }
}

int GebruikstypeFromText(const QString &text)
{
    const QString word = text.trimmed().toUpper();
    if (word == QLatin1String("PLANTGOED"))
        return 1;
    if (word == QLatin1String("ONGERAAPT"))
        return 2;
    if (word == QLatin1String("OVERIG"))
        return 3;
    // Leverbaar and any unrecognised text share code 0.
    return 0;
}

QStringList HoofdgroepItems()
{
    return {
        QStringLiteral("(algemeen)"),   QStringLiteral("Tulpen TU"),     QStringLiteral("Iris IR"),
        QStringLiteral("Gladiolen GL"), QStringLiteral("Dahlia DA"),     QStringLiteral("Vaste Planten VP"),
        QStringLiteral("Narcissen NA"), QStringLiteral("Hyacinthen HY"), QStringLiteral("Lelies LE"),
        QStringLiteral("Krokussen KR"), QStringLiteral("Bijgoed BIJ")};
}

QString HoofdgroepAbbreviation(int code)
{
    // Each index equals its code and matches HoofdgroepItems position by position, with an empty
    // entry for code 0, "(algemeen)".
    static const QStringList abbreviations = {QString(),
                                              QStringLiteral("TU"),
                                              QStringLiteral("IR"),
                                              QStringLiteral("GL"),
                                              QStringLiteral("DA"),
                                              QStringLiteral("VP"),
                                              QStringLiteral("NA"),
                                              QStringLiteral("HY"),
                                              QStringLiteral("LE"),
                                              QStringLiteral("KR"),
                                              QStringLiteral("BIJ")};
    return code >= 0 && code < abbreviations.size() ? abbreviations.at(code) : QString();
}

QStringList ProductTypeItems()
{
    return {QStringLiteral("(algemeen)"), QStringLiteral("Tulpen"), QStringLiteral("Irissen"),
            QStringLiteral("Planten"), QStringLiteral("Rozen")};
}

QString CodeItemText(const QStringList &items, int code)
{
    // For example, code 7 against the five ProductTypeItems shows as "7", and a negative code
    // shows with its minus sign.
    return code >= 0 && code < items.size() ? items.at(code) : QString::number(code);
}

} // namespace kv
