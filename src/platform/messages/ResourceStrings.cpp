/*
 * Holds a fixed table of message texts, looked up by key, and a formatter that fills printf-like
 * placeholders from a QVariantList. ResFmt chains the two: it looks up the text, then formats it.
 * Formatting walks the text once and never fails. A bad or cut-off placeholder is copied into the
 * result as it stands, and a missing argument formats as zero or as an empty text.
 */
#include "platform/messages/ResourceStrings.h"

namespace kv {

namespace {

// The key is plain ASCII, compared as Latin-1. The text is a UTF-8 literal (char8_t), so its bytes
// stay UTF-8 whatever the source charset, and textOf decodes them.
struct Entry {
    const char *key;
    const char8_t *text;
};

// Texts exactly as the user sees them; "\r\n" is a line break, a lone "\r" a carriage return.
const Entry catalogue[] = {
    {"SRecordLocked",
     u8"Cultivar gegevens record met:\r\n    Cultivar: %s\r\n    Zift: %s\r\n    Herkomst: %s\r\nis gelocked "
     u8"en wordt bewerkt door gebruiker: %s\r\nCultivar- en voorraadgegevens kunnen niet worden aangepast."},
    {"SStdOogstRecordLocked",
     u8"Cultivar Std. oogst gegevens record met:\r\n    Cultivar: %s\r\n    Zift: %s\r\n    Oogst Zift: "
     u8"%s\r\n    Herkomst: %s\r\nis gelocked en wordt bewerkt door gebruiker: %s\r\nCultivar- en "
     u8"voorraadgegevens kunnen niet worden aangepast."},
    {"SConfirmDelete",
     u8"Weet u zeker dat u deze %s wilt verwijderen?\r\nZo ja: druk op \"Ok\", zo nee: druk op \"Cancel\"."},
    {"SReportToMaker", u8"Meld deze foutmelding bij Hollmer Services SVP"},
    {"SCultivarGegevens", u8"Cultivar gegevens"},
    {"SCultivarDbOpenFailed", u8"Cultivar Database %s kon niet geopened worden"},
    {"SStatusAangepast", u8"Aangepast"},
    {"SStatusToegAangep", u8"Toeg.\\Aangep."},
    {"SStatusNaamAangep", u8"Naam Aangep."},
    {"Error KD 2", u8"Error KD 2\r\nStandaard DLV/LBO cultivar records kunnen niet bewerkt\r\nworden, alleen "
                   u8"door u toegevoegde records (zie instellingen).\r\nHint: maak eerst een copie (\"C\" "
                   u8"knop) en bewerk dan de copie!"},
    {"Error KD 3", u8"Error KD 3\r\nCultivarnaam - Herkomst combinatie bestaat reeds;\r\nwijzig Cultivarnaam "
                   u8"en/of Herkomst of klik op Cancel!"},
    {"Error KD 11", u8"Error KD 11\r\nZift bestaat reeds;\r\nwijzig Zift of druk op Escape\r\nof Annuleer "
                    u8"wijziging (knopje boven tabel)!"},
    {"Error KD 12", u8"Error KD 12\r\nKan Zift niet aanpassen als er\r\nstandaard oogstgegevens ingevuld "
                    u8"zijn\r\nverwijder eerst alle Std. Oogstgegevens\r\nindien u dit Zift wilt wijzigen, "
                    u8"of\r\nverwijder Zift en maak opnieuw aan."},
    {"Error GEN 1", u8"Error GEN 1\r\nGetal moet groter of gelijk zijn aan nul"},
    {"Error KD 4", u8"Error KD 4\r\nOngeldig getal of waarde in cultivar gegevens"},
    {"Error KDP 15", u8"Error KDP 15\r\nKan Zift niet verwijderen,\ris ingebruik in %s."},
    {"SCultivarAllSizes", u8"Cultivar plus alle gegevens per zift"},
    {"SConfirmCopySoilAll",
     u8"Weet u zeker dat u van alle cultivar-records de Grondbroei-\r\ngegevens naar de "
     u8"Water/Ijs-broeigegevens wilt kopieeren?\r\n(Hierbij gaan al uw huidige Water/Ijs-broeigegevens "
     u8"verloren!)\r\nDruk op Ok om door te gaan of op Annuleer/Cancel om af te breken"},
    {"Error KD 8", u8"Error KD 8\r\nZift moet ingevuld zijn"},
    {"SConfirmImportOld",
     u8"Wilt u uw %0:s versie 4 Cultivardatabase updaten met\r\nuw oude %0:s versie 3 database?"},
    {"SUpdatingCultivarDb", u8"Updaten cultivar database...."},
    {"SKoudeLabel", u8"%s Koude:"},
    {"Error KDP 1", u8"Error KDP 1\r\nFout bij veranderen Cultivar %s, geen G stadium gegevens"},
    {"Warning KD 2",
     u8"Warning KD 2\r\nU heeft het verwijderen/aanpassen van standaard\r\nDLV/LBO Cultivar gegevens in het "
     u8"Cultivar gegevens Window toegestaan.\r\nNa verandering kunt u de gegevens wel, maar de Status niet "
     u8"meer terugzetten op standaard DLV/LBO!\r\nKlik \"Cancel\" om terug te gaan naar Instellingen indien "
     u8"u deze optie\r\nweer wilt uitzetten.\r\nKlik \"Ok\" om deze optie-instelling te bevestigen"},
    {"SStatusDLVLBO", u8"DLV/LBO"},
    {"SStatusToegevoegd", u8"Toegevoegd"},
    {"Error DB 1", u8"Error DB 1\r\nDe %0:sdatabase kan niet geopend worden.\r\nDe database is ongeldig, "
                   u8"beschadigd, onvolledig of\r\nniet compatible met uw %1:s versie.\r\n\r\nDe foutmelding "
                   u8"= %2:s\r\n\r\nStart opnieuw op om uw database te laten updaten.\r\nBlijven er "
                   u8"problemen, noteer dan uw %1:s versie nr.,\r\nen neem contact op met Hollmer "
                   u8"Services.\r\nE-mail de inhoud van de data folder (gezipped) naar Hollmer Services"},
    {"SPeriod1", u8"tot 17/12"},
    {"SPeriod2", u8"17/12-24/1"},
    {"SPeriod3", u8"25/1-24/2"},
    {"SPeriod4", u8"25/2-24/3"},
    {"Error KD 1", u8"Error KD 1\r\nKelvadorn kan geen data berekenen, gegevens periode %s ontbreken. Indien "
                   u8"gewenst, kunt u zelf periodegegevens invullen."},
    {"Warning KD 1", u8"Warning KD 1\r\nWaarschuwing: Inhaaldatum = %s.Kelvadorn heeft geen gegevens voor "
                     u8"periode na 24-3. Gegevens periode %s zijn gebruikt voor berekening."},
    {"SDagen", u8"Dagen"},
    {"SWeken", u8"Weken"},
    {"STotalCultivars", u8"Totaal %d Cultivars"},
    {"STussenLabel", u8"%s 20oC na G"},
    {"SPageOf", u8"Pagina %d van %d"},
};

// The cast is needed because QString::fromUtf8 takes const char*, and char8_t is a distinct type
// even though the bytes are the same.
QString textOf(const char8_t *text)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text));
}

} // namespace

QString LoadResString(const QString &key)
{
    // A linear scan where the first matching entry wins. When no key matches, the result is a null
    // QString, which is also empty.
    for (const Entry &entry : catalogue)
        if (key == QLatin1String(entry.key))
            return textOf(entry.text);
    return QString();
}

QStringList ResStringKeys()
{
    // Keys come out in table order, one per entry, with no sorting or removal of duplicates.
    QStringList keys;
    for (const Entry &entry : catalogue)
        keys << QString::fromLatin1(entry.key);
    return keys;
}

// A placeholder has the form %[N:][-][width][.precision]type. The running argument position `next`
// starts at 0 and moves up by one for each placeholder.
QString FormatMessage(const QString &format, const QVariantList &args)
{
    QString out;
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A '%' that is the last character is copied as it is.
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        // "%%" gives one '%' and consumes no argument.
        if (format.at(i + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        int j = i + 1;
        // Optional argument index "N:".
        int digitsEnd = j;
        while (digitsEnd < format.size() && format.at(digitsEnd).isDigit())
            ++digitsEnd;
        // Digits count as an argument index only when a ':' follows them. In "%1:s" the index is
        // 1; in "%5d" there is no ':', so 5 is read again below as the width.
        if (digitsEnd > j && digitsEnd < format.size() && format.at(digitsEnd) == QLatin1Char(':')) {
            // The position is set to N, and the ++next further down makes the next plain
            // placeholder take N+1. In "%0:s %s" the first takes argument 0 and the second
            // argument 1.
            next = format.mid(j, digitsEnd - j).toInt();
            j = digitsEnd + 1;
        }
        bool leftAlign = false;
        if (j < format.size() && format.at(j) == QLatin1Char('-')) {
            leftAlign = true;
            ++j;
        }
        int width = 0;
        while (j < format.size() && format.at(j).isDigit())
            width = width * 10 + format.at(j++).digitValue();
        int precision = -1;
        // A '.' with no digits after it gives precision 0.
        if (j < format.size() && format.at(j) == QLatin1Char('.')) {
            precision = 0;
            ++j;
            while (j < format.size() && format.at(j).isDigit())
                precision = precision * 10 + format.at(j++).digitValue();
        }
        // When the text ends before a type letter, the rest from '%' on is copied unchanged and
        // formatting stops. "abc %5" stays "abc %5".
        if (j >= format.size()) {
            out += format.mid(i);
            break;
        }
        // The type letter is matched case-insensitively, so "%S" acts as "%s".
        const QChar type = format.at(j).toLower();
        // A position past the end gives an invalid QVariant, which turns into 0 for d/x/f/g and
        // into an empty text for s.
        const QVariant arg = next < args.size() ? args.at(next) : QVariant();
        // The position moves on before the type is checked, so an unknown type letter also uses up
        // one argument position.
        ++next;
        QString piece;
        switch (type.unicode()) {
        case 'd':
            piece = QString::number(arg.toLongLong());
            break;
        case 'f':
            // With no precision given, two decimals are used: 3.14159 becomes "3.14".
            piece = QString::number(arg.toDouble(), 'f', precision < 0 ? 2 : precision);
            break;
        case 'g':
            // With no precision given, 15 significant digits are used.
            piece = QString::number(arg.toDouble(), 'g', precision < 0 ? 15 : precision);
            break;
        case 'x':
            // The number is written in upper-case hexadecimal: 255 becomes "FF".
            piece = QString::number(arg.toLongLong(), 16).toUpper();
            break;
        case 's':
            piece = arg.toString();
            // A precision cuts the text: "%.3s" with "abcdef" gives "abc".
            if (precision >= 0)
                piece.truncate(precision);
            break;
        default:
            // For an unknown type, the whole placeholder from '%' through the letter is copied
            // literally, so "%q" stays "%q".
            out += format.mid(i, j - i + 1);
            i = j;
            continue;
        }
        // Padding only widens a piece and never cuts it. With 42, "%5d" gives "   42" and "%-5d"
        // gives "42   "; with 123456, "%3d" gives "123456".
        if (piece.size() < width)
            piece = leftAlign ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
        // Moving i to the type letter lets the loop's ++i carry on after the placeholder.
        i = j;
    }
    return out;
}

QString ResFmt(const QString &key, const QVariantList &args)
{
    // An unknown key gives an empty format, so the result is empty whatever the arguments are.
    return FormatMessage(LoadResString(key), args);
}

} // namespace kv
