/*
 * Builds a cultivar database from CSV files in a sample folder. FindSampleFolder looks for that
 * folder near the executable. Create makes the tables, opens all five and refuses any that holds
 * records, loads one CSV per table through LoadCsv inside one transaction, and then recomputes the
 * Cdata stock flags from the loaded Csizes rows. LoadCsv maps the header to fields and converts
 * each cell with valueFromText according to the field's type.
 */
#include "domain/cultivardb/SampleDatabase.h"

#include "domain/cultivardb/CsvText.h"
#include "domain/cultivardb/CultivarFields.h"
#include "domain/cultivardb/CultivarSchema.h"
#include "domain/cultivardb/StockFigures.h"
#include "engine/database/TDatabase.h"
#include "engine/dataset/TTable.h"
#include "engine/storage/SqlStatement.h"
#include "engine/text/NumberText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

namespace kv {

namespace {

// Converts a CSV cell by the field's type and reports success in ok: integers and floats in C
// notation, dates as ISO yyyy-MM-dd, Booleans only as lowercase true or false; any other field
// type gives ok false.
QVariant valueFromText(const TField &field, const QString &text, bool &ok)
{
    ok = true;
    const QLocale c = QLocale::c();
    switch (field.DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        return text;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        return c.toLongLong(text, &ok);
    case TFieldType::ftCurrency:
    case TFieldType::ftFloat: {
        // CSV numbers are in C notation, as the C locale reads them.
        const std::optional<double> number = NumberText::read(text, c);
        ok = number.has_value();
        return number.value_or(0);
    }
    case TFieldType::ftDate: {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        ok = date.isValid();
        // An invalid date is still converted, but ok false makes LoadCsv reject the cell.
        return toDateTime(date);
    }
    case TFieldType::ftBoolean:
        ok = text == QLatin1String("true") || text == QLatin1String("false");
        return text == QLatin1String("true");
    }
    ok = false;
    return {};
}

QString cultivarKey(const QVariant &cultivar, const QVariant &source)
{
    // Joins the two key values with the unit separator 0x1f, so cultivar "A" with source "BC" and
    // cultivar "AB" with source "C" stay apart.
    return cultivar.toString() + QChar(0x1f) + source.toString();
}

} // namespace

QString SampleDatabase::FindSampleFolder()
{
    QStringList candidates;
    // Without an application object there is no executable folder, so no candidate is tried and
    // the result is empty.
    if (QCoreApplication::instance()) {
        const QDir binDir(QCoreApplication::applicationDirPath());
        candidates << binDir.filePath(QStringLiteral("data/sample"))
                   << binDir.filePath(QStringLiteral("../data/sample"))
                   << binDir.filePath(QStringLiteral("../share/kelvadorn/sample"));
    }
    // The first candidate holding Cdata.csv wins, returned as a cleaned path, so
    // /x/bin/../data/sample becomes /x/data/sample.
    for (const QString &candidate : candidates)
        if (QFileInfo::exists(QDir(candidate).filePath(QStringLiteral("Cdata.csv"))))
            return QDir::cleanPath(candidate);
    return QString();
}

void SampleDatabase::LoadCsv(TTable &table, const QString &csvPath)
{
    const QList<QStringList> lines = CsvText::readFile(csvPath);
    // An empty file loads nothing and checks no header.
    if (lines.isEmpty())
        return;
    const QStringList header = lines.first();
    QList<TField *> fields;
    // Header names are trimmed before lookup; an unknown name stops the load before any record is
    // appended.
    for (const QString &name : header) {
        TField *field = table.FindField(name.trimmed());
        if (!field)
            throw EDatabaseError(
                QStringLiteral("%1: table %2 has no field '%3'").arg(csvPath, table.TableName(), name));
        fields << field;
    }
    for (qsizetype line = 1; line < lines.size(); ++line) {
        const QStringList &cells = lines.at(line);
        if (cells.size() != header.size())
            throw EDatabaseError(QStringLiteral("%1, line %2: %3 fields instead of %4")
                                     .arg(csvPath, QString::number(line + 1), QString::number(cells.size()),
                                          QString::number(header.size())));
        table.Append();
        try {
            for (qsizetype i = 0; i < cells.size(); ++i) {
                // An empty cell sets nothing and leaves the field as Append left it.
                if (cells.at(i).isEmpty())
                    continue;
                bool ok = false;
                const QVariant value = valueFromText(*fields.at(i), cells.at(i), ok);
                if (!ok)
                    throw EDatabaseError(QStringLiteral("'%1' is not a valid value for field '%2'")
                                             .arg(cells.at(i), fields.at(i)->FieldName()));
                fields.at(i)->SetValue(value);
            }
            table.Post();
        } catch (const EDatabaseError &error) {
            // Cancel drops the half-filled record before the error is thrown again with the file
            // and line added.
            table.Cancel();
            throw EDatabaseError(
                QStringLiteral("%1, line %2: %3").arg(csvPath, QString::number(line + 1), error.message()));
        }
    }
}

void SampleDatabase::Create(const QString &databaseName, const QString &sampleFolder)
{
    // Only Cdata.csv is checked here; the other four files are read later, in load order.
    if (sampleFolder.isEmpty() ||
        !QFileInfo(QDir(sampleFolder).filePath(QStringLiteral("Cdata.csv"))).isFile())
        throw EDatabaseError(QStringLiteral("No sample data found in '%1'").arg(sampleFolder));
    CultivarSchema::CreateCultivarDatabase(databaseName);

    const auto open = [&](TTable &table, const QString &tableName) {
        table.SetDatabaseName(databaseName);
        table.SetTableName(tableName);
        table.Open();
        // A table that holds records stops Create, naming that table, before any CSV is read.
        if (!table.IsEmpty())
            throw EDatabaseError(
                QStringLiteral("%1 already holds records; the sample data goes into a new database only")
                    .arg(tableName));
    };
    TTable sizes, locaties, csizes, cstdoogst, cdata;
    open(sizes, CultivarSchema::SizesTable);
    open(locaties, CultivarSchema::LocatiesTable);
    open(csizes, CultivarSchema::CsizesTable);
    open(cstdoogst, CultivarSchema::CstdoogstTable);
    open(cdata, CultivarSchema::CdataTable);

    const QDir folder(sampleFolder);
    SqlTransaction transaction(cdata.Database());
    // Sizes and Locaties load first and Cdata last, all inside the transaction begun on Cdata's
    // database, which is committed only after the flags are set.
    LoadCsv(sizes, folder.filePath(QStringLiteral("Sizes.csv")));
    LoadCsv(locaties, folder.filePath(QStringLiteral("Locaties.csv")));
    LoadCsv(csizes, folder.filePath(QStringLiteral("Csizes.csv")));
    LoadCsv(cstdoogst, folder.filePath(QStringLiteral("Cstdoogst.csv")));
    LoadCsv(cdata, folder.filePath(QStringLiteral("Cdata.csv")));

    // The stock flags follow the sizes, as after every change of a size in the program.
    QHash<QString, CultivarStockFlags> flags;
    // Each Csizes row adds its PG_voorraad and Aantal, with null passed as nullopt, to the flags
    // of its cultivar and source.
    for (csizes.First(); !csizes.Eof(); csizes.Next()) {
        const TField *pg = csizes.FieldByName(CultivarField::PG_voorraad);
        const TField *aantal = csizes.FieldByName(CultivarField::Aantal);
        flags[cultivarKey(csizes.FieldValues(CultivarField::Cultivar),
                          csizes.FieldValues(CultivarField::Source))]
            .addSize(pg->IsNull() ? std::nullopt : std::optional<double>(pg->AsFloat()),
                     aantal->IsNull() ? std::nullopt : std::optional<qint64>(aantal->Value().toLongLong()));
    }
    for (cdata.First(); !cdata.Eof(); cdata.Next()) {
        // A Cdata row with no Csizes rows gets a default-constructed CultivarStockFlags from
        // value().
        const CultivarStockFlags found = flags.value(cultivarKey(cdata.FieldValues(CultivarField::Cultivar),
                                                                 cdata.FieldValues(CultivarField::Source)));
        // Both flags are overwritten, so any PGvoorraad and Broeivoorraad values from Cdata.csv
        // are replaced.
        cdata.Edit();
        cdata.FieldByName(CultivarField::PGvoorraad)->SetAsBoolean(found.pgVoorraad);
        cdata.FieldByName(CultivarField::Broeivoorraad)->SetAsBoolean(found.broeivoorraad);
        cdata.Post();
    }
    transaction.commit();
}

} // namespace kv
