/*
 * Registers program-wide Qt font substitutions, so the five sans names and the serif and mono
 * names fall back to Liberation first and to DejaVu second.
 */
#include "ui/controls/FontSubstitutes.h"

#include <QFont>
#include <QStringList>

namespace kv {

void FontSubstitutes::install()
{
    // One list serves all five sans names, so they share the same fallback order.
    const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    for (const char *family : {"Arial", "MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Verdana"})
        QFont::insertSubstitutions(QString::fromLatin1(family), sans);
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
}

} // namespace kv
