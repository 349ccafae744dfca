#pragma once

#include "engine/schema/TTableDef.h"

#include <QList>
#include <QString>

namespace kv {

// The stored tables of a cultivar database folder: their fields, types, sizes, keys and
// checks. Key fields come first, in key order.
class CultivarSchema {
public:
    static inline const QString CdataTable = QStringLiteral("Cdata.DB");
    static inline const QString CsizesTable = QStringLiteral("Csizes.DB");
    static inline const QString CstdoogstTable = QStringLiteral("Cstdoogst.DB");
    static inline const QString SizesTable = QStringLiteral("Sizes.DB");
    static inline const QString LocatiesTable = QStringLiteral("Locaties.db");
    // The previous program version's cultivar table, imported once and then removed.
    static inline const QString Kbroei14Table = QStringLiteral("Kbroei14.DB");

    // Cultivar records, one per cultivar and origin; key Cultivar, Source.
    // A table of the cultivar database: its fields, the first keyCount of them the
    // primary key, texts in the Western European order.
    static TTableDef TableDefinition(const QString &name, QList<TFieldDef> fields, int keyCount);
    static TTableDef Cdata();
    // Forcing data and stock per size; key Cultivar, Source, Size. Master of the standard
    // harvest records of the same size.
    static TTableDef Csizes();
    // Standard harvest expectations; key Cultivar, Source, Size, OogstSize.
    static TTableDef Cstdoogst();
    // Size designations; key Size.
    static TTableDef Sizes();
    // Storage locations; key Naam.
    static TTableDef Locaties();
    // The previous version's one table of cultivar and size data, as that version left it
    // (before the upgrade adds the water, ice and newer fields); key Cultivar, Source, Size.
    static TTableDef Kbroei14();

    // The five tables of a cultivar database, in creation order.
    static QList<TTableDef> CultivarTables();

    // Creates the tables that the database folder (or alias) does not have yet. The
    // folder must exist; its database file is created when missing.
    static void CreateCultivarDatabase(const QString &databaseName);
};

} // namespace kv
