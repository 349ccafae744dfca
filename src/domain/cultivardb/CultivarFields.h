/*
 * Declares each cultivar-table field name once as a shared string constant whose text is exactly
 * its identifier, so code that builds or reads the tables compares against one spelling. As inline
 * variables, each constant has a single instance across all translation units that include the
 * header.
 */
#pragma once

#include <QString>

// The names of the cultivar tables' fields that the program refers to in more than one place.
// The tables' definitions use them too, so a name is spelled once.
namespace kv::CultivarField {

// QStringLiteral builds each string's data at compile time, so no UTF-8 conversion happens when
// the constant is initialised.
inline const QString DnaG20 = QStringLiteral("DnaG20");
inline const QString Dk_p_ice = QStringLiteral("Dk_p_ice");
inline const QString Kd_p_ice = QStringLiteral("Kd_p_ice");
inline const QString Cultivar = QStringLiteral("Cultivar");
inline const QString Source = QStringLiteral("Source");
inline const QString Artikelcode = QStringLiteral("Artikelcode");
inline const QString Blad = QStringLiteral("Blad");
inline const QString Kleur = QStringLiteral("Kleur");
inline const QString ProductType = QStringLiteral("ProductType");
inline const QString CertifNr = QStringLiteral("CertifNr");
inline const QString Klasse = QStringLiteral("Klasse");
inline const QString Hoofdgroep = QStringLiteral("Hoofdgroep");
inline const QString BolArtikelcode = QStringLiteral("BolArtikelcode");
inline const QString Status = QStringLiteral("Status");
// PGvoorraad and PG_voorraad, further down, are two different field names told apart only by the
// underscore.
inline const QString PGvoorraad = QStringLiteral("PGvoorraad");
inline const QString Broeivoorraad = QStringLiteral("Broeivoorraad");
inline const QString Country_of_Origin = QStringLiteral("Country_of_Origin");
inline const QString Remarks = QStringLiteral("Remarks");
inline const QString StdOogstType = QStringLiteral("StdOogstType");
inline const QString Size = QStringLiteral("Size");
inline const QString Aantal = QStringLiteral("Aantal");
inline const QString Prijs = QStringLiteral("Prijs");
inline const QString Oogstdagen = QStringLiteral("Oogstdagen");
inline const QString Oogstverdeling = QStringLiteral("Oogstverdeling");
inline const QString Nperbox = QStringLiteral("Nperbox");
inline const QString Npertray = QStringLiteral("Npertray");
inline const QString Gstagemin = QStringLiteral("Gstagemin");
inline const QString Geboekt = QStringLiteral("Geboekt");
inline const QString PG_voorraad = QStringLiteral("PG_voorraad");
inline const QString PG_unit = QStringLiteral("PG_unit");
inline const QString PG_perfust = QStringLiteral("PG_perfust");
inline const QString PG_geboekt = QStringLiteral("PG_geboekt");
inline const QString Qtypermetermin = QStringLiteral("Qtypermetermin");
inline const QString Qtypermetermax = QStringLiteral("Qtypermetermax");
inline const QString Locatie_broei = QStringLiteral("Locatie_broei");
inline const QString Locatie_pltgd = QStringLiteral("Locatie_pltgd");
inline const QString OogstSize = QStringLiteral("OogstSize");
// Qtyunit and QtyUnit differ only in letter case and are distinct constants; any comparison that
// ignores case would treat them as one.
inline const QString Qtyunit = QStringLiteral("Qtyunit");
inline const QString QtyUnit = QStringLiteral("QtyUnit");
inline const QString Gebruikstype = QStringLiteral("Gebruikstype");
inline const QString StdBroeiKprijs = QStringLiteral("StdBroeiKprijs");
inline const QString Naam = QStringLiteral("Naam");

} // namespace kv::CultivarField
