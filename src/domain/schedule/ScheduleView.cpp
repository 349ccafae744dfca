/*
 * Lists and colours the value texts of the period data panel from its highlight flags: the names
 * of the lime texts, and the colour any one text gets, which is lime when flagged and otherwise
 * the panel's common value colour.
 */
#include "domain/schedule/ScheduleView.h"

namespace kv {

QStringList ScheduleView::highlighted() const
{
    QStringList names;
    for (int i = 0; i < 4; ++i)
        if (wkHighlighted[i])
            names << QStringLiteral("wk%1").arg(i + 1);
    for (int i = 0; i < 4; ++i)
        if (kdHighlighted[i])
            names << QStringLiteral("kd%1").arg(i + 1);
    return names;
}

PanelColor ScheduleView::colorOf(const QString &name) const
{
    // For "WnaG" the tail "aG" reads as 0, and "wk5" gives 5, so both fall through to valueColor;
    // the prefix test is case-sensitive.
    const int column = name.mid(2).toInt();
    if (column >= 1 && column <= 4) {
        if (name.startsWith(QLatin1String("wk")) && wkHighlighted[column - 1])
            return PanelColor::Lime;
        if (name.startsWith(QLatin1String("kd")) && kdHighlighted[column - 1])
            return PanelColor::Lime;
    }
    return valueColor;
}

} // namespace kv
