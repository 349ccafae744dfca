/*
 * Builds a folder of Paradox tables like those an earlier installation left, for the import tests
 * to read back or take over. Field fills in the stored length of each fixed-size type, and
 * WriteOldInstallation writes Cdata, Csizes, SIZES and Locaties into one folder with
 * paradox::WriteParadoxTable. When asked, it also writes the previous version's Kbroei14 table.
 * The records mix full values, zeros and wholly empty ones, accented text and the long memo in
 * LongRemark, so a test can compare what it reads or imports against the literals given here.
 */
#pragma once

// Paradox tables as an earlier installation of the program left them, written with pxlib.
#include "import/ParadoxTable.h"

#include <QDate>
#include <QDir>

namespace kv::test {

using paradox::ParadoxField;
using paradox::ParadoxFieldType;
using paradox::ParadoxTable;

// A length of 0 means the type's own size: Short 2, Long, AutoInc and Date 4, Number and Money 8,
// Logical 1, Memo 250. Any other type, Alpha among them, keeps 0, so every Alpha field must be
// given its length. A nonzero length is passed through as given, for any type.
inline ParadoxField Field(const char *name, ParadoxFieldType type, int length = 0)
{
    if (length == 0) {
        switch (type) {
        case ParadoxFieldType::Short:
            length = 2;
            break;
        case ParadoxFieldType::Long:
        case ParadoxFieldType::AutoInc:
        case ParadoxFieldType::Date:
            length = 4;
            break;
        case ParadoxFieldType::Number:
        case ParadoxFieldType::Money:
            length = 8;
            break;
        case ParadoxFieldType::Logical:
            length = 1;
            break;
        case ParadoxFieldType::Memo:
            length = 250; // 240 in the record plus the pointer to the .MB file
            break;
        default:
            break;
        }
    }
    // The name's bytes are read as Latin-1.
    return ParadoxField{QString::fromLatin1(name), type, length};
}

// Much longer than the 240 characters of a memo kept in the record, so reading it back whole shows
// the rest came from the .MB file. Its accented letters, guillemets and euro sign also check the
// code page on the way in and out.
inline const QString LongRemark = QStringLiteral(
    "Tête-à-Tête forceert vlot in water; bij koeling onder 9 °C eerder oogstbaar. Geschikt voor "
    "ijstulpen? Nee. Opmerkingen van de kweker uit de oude administratie, ruim langer dan het deel dat "
    "in het record zelf past, zodat de tekst uit het memobestand moet komen: ÀÉÎÕÜ àéîõü çñ ß « » €.");

// A folder of Paradox tables as an earlier installation left them: every field type,
// a memo longer than its part in the record, accented names, dates before 1970 and
// after 2000, an empty value of each type, an older field (CurrencyUnit, Qtypermeter)
// and one this program does not know.
inline void WriteOldInstallation(const QString &folder, bool withOldTable = true)
{
    using T = ParadoxFieldType;
    // mkpath makes the folder and any missing parents, and leaves an existing folder as it is.
    QDir().mkpath(folder);
    ParadoxTable cdata;
    // The first two fields, Cultivar and Source, make up the key.
    cdata.keyFieldCount = 2;
    cdata.fields = {
        Field("Cultivar", T::Alpha, 50), Field("Source", T::Alpha, 30),      Field("Kleur", T::Alpha, 20),
        Field("ProductType", T::Short),  Field("Hoofdgroep", T::Short),      Field("Status", T::Alpha, 20),
        Field("PGvoorraad", T::Logical), Field("Broeivoorraad", T::Logical), Field("Remarks", T::Memo),
        Field("CurrencyUnit", T::Short), Field("Teler", T::Alpha, 20)};
    // One value per field, in field order. The first record is full. The second holds zeros,
    // false, an empty Status and a null Teler. Leeg leaves every field but Cultivar null.
    cdata.records = {
        {QStringLiteral("Tête-à-Tête"), QStringLiteral("Lisse"), QStringLiteral("geel"), 1, 3,
         QStringLiteral("DLV/LBO"), true, false, LongRemark, 1, QStringLiteral("Jansen")},
        {QStringLiteral("Abba"), QStringLiteral("Flevoland"), QStringLiteral("rood"), 0, 1, QString(), false,
         true, QStringLiteral("korte opmerking"), 0, QVariant()},
        {QStringLiteral("Leeg"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant(), QVariant()},
    };
    // Remarks is a memo field, so its text beyond the record part goes to Cdata.MB next to this
    // file.
    paradox::WriteParadoxTable(folder + QStringLiteral("/Cdata.DB"), cdata);

    ParadoxTable csizes;
    // Cultivar, Source and Size make up the key, so one cultivar can have a record per size.
    csizes.keyFieldCount = 3;
    csizes.fields = {Field("Cultivar", T::Alpha, 50), Field("Source", T::Alpha, 30),
                     Field("Size", T::Alpha, 10),     Field("Aantal", T::Long),
                     Field("Prijs", T::Money),        Field("DnaG20", T::Short),
                     Field("Dk_p2", T::Short),        Field("Gstagemin", T::Date),
                     Field("Qtypermeter", T::Number), Field("Nperbox", T::AutoInc)};
    // The dates lie before 1970 and after 2000. Aantal 125000 is beyond what a Short holds. Prijs
    // 1234567.89 is a large Money value that must come back exactly.
    csizes.records = {
        {QStringLiteral("Tête-à-Tête"), QStringLiteral("Lisse"), QStringLiteral("10/11"), 125000, 0.27, 21,
         105, QDate(1955, 3, 4), 42.5, 1000},
        {QStringLiteral("Abba"), QStringLiteral("Flevoland"), QStringLiteral("12/+"), 0, 1234567.89, 0, 98,
         QDate(2031, 9, 1), 0.125, 500},
        // An autoincrement field is never empty: Paradox numbers it.
        {QStringLiteral("Leeg"), QString(), QStringLiteral("7/8"), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant(), 7},
    };
    paradox::WriteParadoxTable(folder + QStringLiteral("/Csizes.DB"), csizes);

    ParadoxTable sizes;
    // Size alone is the key.
    sizes.keyFieldCount = 1;
    sizes.fields = {Field("Size", T::Alpha, 10), Field("QtyUnit", T::Short), Field("Gebruikstype", T::Long),
                    Field("StdBroeiKprijs", T::Money)};
    sizes.records = {{QStringLiteral("10/11"), 1, 0, 0.05}, {QStringLiteral("7/8"), 0, 1, QVariant()}};
    paradox::WriteParadoxTable(folder + QStringLiteral("/SIZES.DB"), sizes);

    ParadoxTable locaties;
    // No key count is set. Opm has the longest Alpha length, 255, and Temp is given a negative
    // number.
    locaties.fields = {Field("Naam", T::Alpha, 20), Field("Temp", T::Number), Field("Opm", T::Alpha, 255)};
    locaties.records = {{QStringLiteral("Cel 1"), -1.5, QStringLiteral("ijscel, één deur")}};
    paradox::WriteParadoxTable(folder + QStringLiteral("/Locaties.db"), locaties);

    // Callers that pass false get the four current tables only, and no Kbroei14.DB.
    if (!withOldTable)
        return;
    ParadoxTable old;
    // The previous version's table shares the Csizes key. Its three records differ only in Size,
    // so the key stays unique and all three can land in the size table.
    old.keyFieldCount = 3;
    old.fields = {Field("Cultivar", T::Alpha, 50), Field("Source", T::Alpha, 30), Field("Size", T::Alpha, 10),
                  Field("Kleur", T::Alpha, 20),    Field("Dk_p1", T::Short),      Field("Kd_p1", T::Short)};
    for (const char *size : {"9/10", "10/11", "11/12"})
        old.records.append({QStringLiteral("Bleu Aimable"), QStringLiteral("Hillegom"),
                            QString::fromLatin1(size), QStringLiteral("lila"), 91, 23});
    paradox::WriteParadoxTable(folder + QStringLiteral("/Kbroei14.DB"), old);
}

} // namespace kv::test
