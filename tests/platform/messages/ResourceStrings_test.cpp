/*
 * Checks the message catalogue against a fixed copy of every expected key and text. Each entry of
 * expectedCatalogue becomes its own parameterized case, which compares the text from LoadResString
 * as UTF-8 bytes. A separate test compares the key list and its order from ResStringKeys against
 * the same table. Two further tests pin the FixedText constants and a few exact bytes: a lone
 * carriage return, a single backslash and ResFmt filling placeholders in order. Because both the
 * per-entry test and the order test read this one table, adding, renaming or moving a message
 * means changing the table in the same way.
 */
#include "platform/messages/ResourceStrings.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// One expected message, held as plain C strings so the whole table can be a constant aggregate
// initialized at compile time.
struct CatalogueEntry {
    const char *key;
    const char *text;
};

// Every message of the program, byte for byte, in catalogue order.
const CatalogueEntry expectedCatalogue[] = {
    {"SRecordLocked",
     "Cultivar gegevens record met:\r\n    Cultivar: %s\r\n    Zift: %s\r\n    Herkomst: %s\r\nis gelocked "
     "en wordt bewerkt door gebruiker: %s\r\nCultivar- en voorraadgegevens kunnen niet worden aangepast."},
    {"SStdOogstRecordLocked",
     "Cultivar Std. oogst gegevens record met:\r\n    Cultivar: %s\r\n    Zift: %s\r\n    Oogst Zift: %s\r\n "
     "   Herkomst: %s\r\nis gelocked en wordt bewerkt door gebruiker: %s\r\nCultivar- en voorraadgegevens "
     "kunnen niet worden aangepast."},
    {"SConfirmDelete",
     "Weet u zeker dat u deze %s wilt verwijderen?\r\nZo ja: druk op \"Ok\", zo nee: druk op \"Cancel\"."},
    {"SReportToMaker", "Meld deze foutmelding bij Hollmer Services SVP"},
    {"SCultivarGegevens", "Cultivar gegevens"},
    {"SCultivarDbOpenFailed", "Cultivar Database %s kon niet geopened worden"},
    {"SStatusAangepast", "Aangepast"},
    {"SStatusToegAangep", "Toeg.\\Aangep."},
    {"SStatusNaamAangep", "Naam Aangep."},
    {"Error KD 2", "Error KD 2\r\nStandaard DLV/LBO cultivar records kunnen niet bewerkt\r\nworden, alleen "
                   "door u toegevoegde records (zie instellingen).\r\nHint: maak eerst een copie (\"C\" "
                   "knop) en bewerk dan de copie!"},
    {"Error KD 3", "Error KD 3\r\nCultivarnaam - Herkomst combinatie bestaat reeds;\r\nwijzig Cultivarnaam "
                   "en/of Herkomst of klik op Cancel!"},
    {"Error KD 11", "Error KD 11\r\nZift bestaat reeds;\r\nwijzig Zift of druk op Escape\r\nof Annuleer "
                    "wijziging (knopje boven tabel)!"},
    {"Error KD 12", "Error KD 12\r\nKan Zift niet aanpassen als er\r\nstandaard oogstgegevens ingevuld "
                    "zijn\r\nverwijder eerst alle Std. Oogstgegevens\r\nindien u dit Zift wilt wijzigen, "
                    "of\r\nverwijder Zift en maak opnieuw aan."},
    {"Error GEN 1", "Error GEN 1\r\nGetal moet groter of gelijk zijn aan nul"},
    {"Error KD 4", "Error KD 4\r\nOngeldig getal of waarde in cultivar gegevens"},
    {"Error KDP 15", "Error KDP 15\r\nKan Zift niet verwijderen,\ris ingebruik in %s."},
    {"SCultivarAllSizes", "Cultivar plus alle gegevens per zift"},
    {"SConfirmCopySoilAll",
     "Weet u zeker dat u van alle cultivar-records de Grondbroei-\r\ngegevens naar de "
     "Water/Ijs-broeigegevens wilt kopieeren?\r\n(Hierbij gaan al uw huidige Water/Ijs-broeigegevens "
     "verloren!)\r\nDruk op Ok om door te gaan of op Annuleer/Cancel om af te breken"},
    {"Error KD 8", "Error KD 8\r\nZift moet ingevuld zijn"},
    {"SConfirmImportOld",
     "Wilt u uw %0:s versie 4 Cultivardatabase updaten met\r\nuw oude %0:s versie 3 database?"},
    {"SUpdatingCultivarDb", "Updaten cultivar database...."},
    {"SKoudeLabel", "%s Koude:"},
    {"Error KDP 1", "Error KDP 1\r\nFout bij veranderen Cultivar %s, geen G stadium gegevens"},
    {"Warning KD 2",
     "Warning KD 2\r\nU heeft het verwijderen/aanpassen van standaard\r\nDLV/LBO Cultivar gegevens in het "
     "Cultivar gegevens Window toegestaan.\r\nNa verandering kunt u de gegevens wel, maar de Status niet "
     "meer terugzetten op standaard DLV/LBO!\r\nKlik \"Cancel\" om terug te gaan naar Instellingen indien u "
     "deze optie\r\nweer wilt uitzetten.\r\nKlik \"Ok\" om deze optie-instelling te bevestigen"},
    {"SStatusDLVLBO", "DLV/LBO"},
    {"SStatusToegevoegd", "Toegevoegd"},
    {"Error DB 1", "Error DB 1\r\nDe %0:sdatabase kan niet geopend worden.\r\nDe database is ongeldig, "
                   "beschadigd, onvolledig of\r\nniet compatible met uw %1:s versie.\r\n\r\nDe foutmelding = "
                   "%2:s\r\n\r\nStart opnieuw op om uw database te laten updaten.\r\nBlijven er problemen, "
                   "noteer dan uw %1:s versie nr.,\r\nen neem contact op met Hollmer Services.\r\nE-mail de "
                   "inhoud van de data folder (gezipped) naar Hollmer Services"},
    {"SPeriod1", "tot 17/12"},
    {"SPeriod2", "17/12-24/1"},
    {"SPeriod3", "25/1-24/2"},
    {"SPeriod4", "25/2-24/3"},
    {"Error KD 1", "Error KD 1\r\nKelvadorn kan geen data berekenen, gegevens periode %s ontbreken. Indien "
                   "gewenst, kunt u zelf periodegegevens invullen."},
    {"Warning KD 1", "Warning KD 1\r\nWaarschuwing: Inhaaldatum = %s.Kelvadorn heeft geen gegevens voor "
                     "periode na 24-3. Gegevens periode %s zijn gebruikt voor berekening."},
    {"SDagen", "Dagen"},
    {"SWeken", "Weken"},
    {"STotalCultivars", "Totaal %d Cultivars"},
    {"STussenLabel", "%s 20oC na G"},
    {"SPageOf", "Pagina %d van %d"},
};

// Has no state of its own; each parameter is one row of expectedCatalogue.
class CatalogueTest : public ::testing::TestWithParam<CatalogueEntry> {};

TEST_P(CatalogueTest, TextIsExact)
{
    // Keys are plain ASCII, so fromLatin1 gives the same key. Converting the result back to UTF-8
    // makes any difference in an accented or control byte fail the comparison.
    const QByteArray actual = LoadResString(QString::fromLatin1(GetParam().key)).toUtf8();
    // Comparing as std::string lets gtest print both texts in full when they differ.
    EXPECT_EQ(actual.toStdString(), std::string(GetParam().text));
}

// Each row becomes a case named after its key, so a failure names the message that broke.
INSTANTIATE_TEST_SUITE_P(Entries, CatalogueTest, ::testing::ValuesIn(expectedCatalogue),
                         [](const auto &info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes '_'. For example, "Error KD 2" becomes
                             // "Error_KD_2". Two keys that differ only in such characters would
                             // get the same name.
                             std::string name = info.param.key;
                             // The cast to unsigned char keeps std::isalnum defined for bytes
                             // above 127.
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// QStringList equality depends on order, so this fails on a missing, extra or moved key even when
// every text matches.
TEST(Catalogue, HoldsExactlyTheseKeysInOrder)
{
    // Built in table order from the same rows the per-entry cases use.
    QStringList expected;
    for (const CatalogueEntry &entry : expectedCatalogue)
        expected << QString::fromLatin1(entry.key);
    EXPECT_EQ(ResStringKeys(), expected);
}

// These texts are constants that are not looked up by key, so they are checked here directly.
TEST(Catalogue, FixedTextsAreExact)
{
    EXPECT_EQ(FixedText::UpdatingLocalTables.toStdString(), "Updaten local tables....");
    EXPECT_EQ(FixedText::UpdatingDatabaseTables.toStdString(), "Updaten database tables....");
    EXPECT_EQ(FixedText::ReopeningStandardDatabase.toStdString(),
              "de standaard Zeldorp Cultivar database wordt nu weer geopend");
    EXPECT_EQ(FixedText::CopyingToClipboard.toStdString(), "Copying to clipboard....");
    // This text has a single '\r' in the middle with no '\n', and it must stay that way.
    EXPECT_EQ(FixedText::CopySelectionOnly.toStdString(),
              "Do you want to copy the selection only (Yes)\ror the entire table (No) ?");
}

TEST(Catalogue, LineBreaksAndBackslashesAreTheRightBytes)
{
    // Error KDP 15 breaks its line with a lone '\r' before "is", unlike the "\r\n" used elsewhere.
    EXPECT_TRUE(
        LoadResString(QStringLiteral("Error KDP 15")).contains(QStringLiteral("verwijderen,\ris ingebruik")));
    // Confirms the lone '\r' was not turned into "\r\n".
    EXPECT_FALSE(LoadResString(QStringLiteral("Error KDP 15")).contains(QStringLiteral("\r\nis")));
    // In the source, "\\" is one backslash, so "Toeg." (5) + backslash (1) + "Aangep." (7) gives
    // 13 characters. A doubled backslash would give 14.
    EXPECT_EQ(LoadResString(QStringLiteral("SStatusToegAangep")).size(), 13);
    // ResFmt fills the two %s placeholders in argument order. The first argument must be followed
    // directly by the period with no space, as in the catalogue text.
    EXPECT_TRUE(
        ResFmt(QStringLiteral("Warning KD 1"), {QStringLiteral("18-3-2025"), QStringLiteral("25/2-24/3")})
            .contains(QStringLiteral("= 18-3-2025.Kelvadorn heeft")));
}

} // namespace
