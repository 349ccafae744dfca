#pragma once

#include <QString>

namespace kv::paradox {

// At start, before the program opens its database: when the database folder holds the
// Paradox cultivar tables of an earlier installation and no database of this program
// yet, asks whether to take them over, and does so with the progress box. Reports a
// failure in an error box; the folder is then left as it was.
class ParadoxStartupOffer {
public:
    static inline const QString Question =
        QStringLiteral("In de databasemap staan de cultivartabellen van een eerdere installatie.\r\n"
                       "Wilt u deze cultivargegevens nu overnemen?");
    static inline const QString Caption = QStringLiteral("Overnemen cultivar database....");
    static inline const QString Failed =
        QStringLiteral("De cultivargegevens konden niet worden overgenomen.");

    // True when the offer applies to this folder.
    static bool Applies(const QString &databaseFolder);
    // versionMark: written to KDDBase.ini after the import's upgrade.
    static void Run(const QString &databaseFolder, const QString &versionMark);
};

} // namespace kv::paradox
