#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// The small code tables of the cultivar database: the unit in which quantities are
// counted, the use type of a size, the main group of a cultivar and the product type
// of its flowers.

// 0 "Kg", 1 "Stuks", any other "????".
QString QtyUnitName(int code);
// "STUKS" or "AANTAL" (any case, blanks around) give 1; any other text gives 0.
int QtyUnitFromText(const QString &text);

// 0 "Leverbaar", 1 "Plantgoed", 2 "Ongeraapt", 3 "Overig", any other "????".
QString GebruikstypeName(int code);
// "PLANTGOED" 1, "ONGERAAPT" 2, "OVERIG" 3 (any case, blanks around); any other text 0.
int GebruikstypeFromText(const QString &text);

// The main groups in code order, "(algemeen)" first: the items of every main-group list.
QStringList HoofdgroepItems();
// The abbreviation of a main group ("TU" for 1); empty for 0 and unknown codes.
QString HoofdgroepAbbreviation(int code);
// The product types in code order, "(algemeen)" first.
QStringList ProductTypeItems();

// The item of a code in a list; a code outside the list shows as its number, so that an
// unexpected value in the database is visible rather than hidden.
QString CodeItemText(const QStringList &items, int code);

} // namespace kv
