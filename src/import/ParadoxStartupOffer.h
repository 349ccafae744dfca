#pragma once

#include <QString>

namespace kv::paradox {

// At start, before the program opens its database: when the database folder holds the
// Paradox cultivar tables of an earlier installation and no cultivar records of this
// program yet, asks whether to take them over, and does so with the progress box.
//
// Yes takes them over (asking the previous version's own question first when the folder
// holds Kbroei14.DB). No asks whether to offer it again at the next start: then the
// folder stays exactly as it was and the program runs this time without a cultivar
// database; otherwise the refusal is remembered for the folder (the setting
// "DeclinedParadoxImport") and the program starts with a new, empty database. A failed
// import is reported and, like "offer it again", leaves the folder as it was.
class ParadoxStartupOffer {
public:
    static inline const QString Question =
        QStringLiteral("In de databasemap staan de cultivartabellen van een eerdere installatie.\r\n"
                       "Wilt u deze cultivargegevens nu overnemen?");
    static inline const QString AskAgainQuestion = QStringLiteral(
        "De cultivargegevens van de eerdere installatie worden nu niet overgenomen.\r\n\r\n"
        "Ja: Kelvadorn start nu zonder cultivardatabase en biedt het overnemen bij de volgende start "
        "opnieuw aan.\r\n"
        "Nee: Kelvadorn begint met een nieuwe, lege cultivardatabase en vraagt dit niet meer; de tabellen "
        "van de eerdere installatie blijven ongewijzigd in de map staan.\r\n\r\n"
        "Wilt u het overnemen bij de volgende start opnieuw aangeboden krijgen?");
    static inline const QString Caption = QStringLiteral("Overnemen cultivar database....");
    static inline const QString Failed =
        QStringLiteral("De cultivargegevens konden niet worden overgenomen.");
    static inline const QString FailedFolderKept = QStringLiteral(
        "De databasemap is ongewijzigd gebleven. Kelvadorn start nu zonder cultivardatabase en biedt het "
        "overnemen bij de volgende start opnieuw aan.");
    static inline const QString LeftOutIntro = QStringLiteral(
        "De cultivargegevens zijn overgenomen. Deze records zijn weggelaten, omdat hun cultivar of zift "
        "in de tabellen ontbreekt:");
    // The user's setting that holds the database folder whose earlier tables the grower
    // chose never to take over.
    static inline const QString DeclinedSetting = QStringLiteral("DeclinedParadoxImport");

    enum class Outcome {
        NotOffered, // nothing to take over here, or declined for good earlier
        TakenOver,
        Declined,  // for good: start with a new database
        Postponed, // refused for now, or failed: the folder is as it was, ask again next start
    };

    // True when the offer applies to this folder.
    static bool Applies(const QString &databaseFolder);
    // versionMark: written to KDDBase.ini after the import's upgrade.
    static Outcome Run(const QString &databaseFolder, const QString &versionMark);
    // True when the grower declined the tables of this folder for good.
    static bool Declined(const QString &databaseFolder);
};

} // namespace kv::paradox
