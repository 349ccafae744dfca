#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace kv {

// The catalogue of the program's user-visible messages, loaded by key. The key of a
// coded message is its code ("Error KD 1"); other keys are names (SPeriod1).
// An unknown key yields an empty text.
QString LoadResString(const QString &key);

// All keys of the catalogue, in catalogue order.
QStringList ResStringKeys();

// Fills placeholders in the style of the program's format function: "%s" and "%d"
// take the arguments in order, "%0:s" names the argument by position (and resets the
// running position to the one after it), "%%" is a percent sign.
QString FormatMessage(const QString &format, const QVariantList &args);

// LoadResString followed by FormatMessage.
QString ResFmt(const QString &key, const QVariantList &args);

// Texts fixed in the code rather than in the catalogue.
namespace FixedText {
inline const QString UpdatingLocalTables = QStringLiteral("Updaten local tables....");
inline const QString UpdatingDatabaseTables = QStringLiteral("Updaten database tables....");
inline const QString ReopeningStandardDatabase =
    QStringLiteral("de standaard Zeldorp Cultivar database wordt nu weer geopend");
inline const QString CopyingToClipboard = QStringLiteral("Copying to clipboard....");
inline const QString CopySelectionOnly =
    QStringLiteral("Do you want to copy the selection only (Yes)\ror the entire table (No) ?");
} // namespace FixedText

} // namespace kv
