/*
 * Turns a name, as typed, into a DatabaseLocation once, where the name enters the program.
 * fromName resolves a session alias and sorts the result into a server address or a folder. It
 * refuses empty names and addresses of other schemes. The other methods only read the three fields
 * set there. They pass server addresses to PgConnection for masking and for one spelling, and
 * folders to QFileInfo for canonical paths and file checks.
 */
#include "engine/database/DatabaseLocation.h"

#include "engine/database/TDatabase.h"
#include "engine/database/TDatabaseIni.h"
#include "engine/pg/PgConnection.h"
#include "engine/session/TSession.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace kv {

namespace {

// "scheme://": text that is an address of some kind, never a folder's name.
bool looksLikeAddress(const QString &name)
{
    static const QRegularExpression address(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return address.match(name).hasMatch();
}

} // namespace

DatabaseLocation::DatabaseLocation(QString place, bool server, QString alias)
    : place_(std::move(place)), server_(server), alias_(std::move(alias))
{
}

DatabaseLocation DatabaseLocation::fromName(const QString &name)
{
    if (name.trimmed().isEmpty())
        throw EDatabaseError(
            QStringLiteral("No database named: give a folder, an alias or a database address"));
    TSession &session = TSession::Session();
    const bool alias = session.isAlias(name);
    // An alias becomes its stored place; other text stays as typed, and a relative folder is made
    // absolute only at the end.
    const QString place = alias ? TDatabase::resolveFolder(name) : name;
    if (PgConnection::isServerUri(place)) {
        PgConnection::checkAddress(place);
        return DatabaseLocation(place, true, alias ? name : QString());
    }
    // Server addresses have already returned above, so what matches here is an address of another
    // scheme.
    if (looksLikeAddress(place))
        throw EDatabaseError(
            QStringLiteral("Not a database address: %1 (a database is a folder or a postgresql:// address)")
                .arg(PgConnection::maskPasswords(place)));
    // Reached only through an alias whose stored place is empty, since a blank name was refused at
    // the start and any other text is its own place.
    if (place.isEmpty())
        throw EDatabaseError(QStringLiteral("The alias %1 names no folder").arg(name));
    return DatabaseLocation(QDir::cleanPath(QDir(place).absolutePath()), false, alias ? name : QString());
}

QString DatabaseLocation::withPasswordsMasked(const QString &text)
{
    return PgConnection::maskPasswords(text);
}

QString DatabaseLocation::shownName() const
{
    return server_ ? PgConnection::maskPasswords(place_) : place_;
}

QString DatabaseLocation::identity() const
{
    if (server_)
        return PgConnection::libpqUri(place_);
    // canonicalFilePath is empty for a folder that does not exist yet; then the clean absolute
    // place is used as it stands.
    const QString canonical = QFileInfo(place_).canonicalFilePath();
    return canonical.isEmpty() ? place_ : canonical;
}

bool DatabaseLocation::holdsDatabase() const
{
    return server_ || QFileInfo(QDir(place_).filePath(TDatabase::FileName)).isFile();
}

QStringList DatabaseLocation::ownFiles() const
{
    if (server_)
        return {};
    const QString database = QDir(place_).filePath(TDatabase::FileName);
    return {database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm"),
            database + QStringLiteral("-journal"), QDir(place_).filePath(TDatabaseIni::FileName)};
}

} // namespace kv
