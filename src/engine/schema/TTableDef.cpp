/*
 * Looks up a table's fields by name without regard to case, and lists field and key names in
 * stored order.
 */
#include "engine/schema/TTableDef.h"

namespace kv {

int TTableDef::fieldPosition(const QString &name) const
{
    // This is a linear scan, so when names repeat, the first position wins.
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const TFieldDef *TTableDef::findField(const QString &name) const
{
    const int position = fieldPosition(name);
    return position < 0 ? nullptr : &fields.at(position);
}

QStringList TTableDef::fieldNames() const
{
    QStringList names;
    for (const TFieldDef &field : fields)
        names.append(field.name);
    return names;
}

QStringList TTableDef::keyFieldNames() const
{
    // A count above the number of fields yields every name, and 0 yields none.
    return fieldNames().mid(0, primaryKeyCount);
}

} // namespace kv
