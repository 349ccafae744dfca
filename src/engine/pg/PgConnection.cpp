#include "engine/pg/PgConnection.h"

#include "engine/pg/PgErrors.h"
#include "engine/storage/StorageAddress.h"
#include "platform/core/Exceptions.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>
#include <optional>

#include <libpq-fe.h>

namespace kv {

namespace {

// Type numbers of the server's built-in types (pg_type.oid).
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    BpcharOid = 1042,
    VarcharOid = 1043,
    DateOid = 1082,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    NumericOid = 1700,
};

QString fieldOf(const PGresult *result, int code)
{
    const char *text = PQresultErrorField(result, code);
    return text ? QString::fromUtf8(text) : QString();
}

// What the server said about a failed statement (result may be null: then the
// connection's own message); a connection that broke counts as lost.
PgErrors::Failure failureOf(const PGresult *result, const PGconn *conn)
{
    PgErrors::Failure failure;
    if (result)
        failure = {fieldOf(result, PG_DIAG_SQLSTATE), fieldOf(result, PG_DIAG_MESSAGE_PRIMARY),
                   fieldOf(result, PG_DIAG_CONSTRAINT_NAME), fieldOf(result, PG_DIAG_COLUMN_NAME)};
    if (failure.message.isEmpty())
        failure.message = QString::fromUtf8(PQerrorMessage(conn));
    if (PQstatus(conn) == CONNECTION_BAD && !failure.sqlState.startsWith(QLatin1String("57P")))
        failure.sqlState = QStringLiteral("08006");
    return failure;
}

} // namespace

void PgConnection::checkAddress(const QString &address)
{
    const QString uri = libpqUri(address);
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(uri.toUtf8().constData(), &error);
    if (!options) {
        // libpq quotes the part it could not read, which may be the password itself.
        static const QRegularExpression quotedPart(QStringLiteral("\"[^\"]*\""));
        const QString reason =
            error ? QString::fromUtf8(error).trimmed().replace(quotedPart, QStringLiteral("\"...\""))
                  : QString();
        PQfreemem(error);
        throw EDatabaseError(
            QStringLiteral("Not a database address: %1 (%2)").arg(PgConnection::displayName(uri), reason));
    }
    PQconninfoFree(options);
}

namespace {

// A connection URI must not carry a password.
void refusePassword(const QString &uri)
{
    PgConnection::checkAddress(uri);
    PQconninfoOption *options = PQconninfoParse(uri.toUtf8().constData(), nullptr);
    bool password = false;
    for (PQconninfoOption *option = options; option->keyword; ++option)
        password = password || (qstrcmp(option->keyword, "password") == 0 && option->val && *option->val);
    PQconninfoFree(options);
    if (password)
        throw EDatabaseError(QStringLiteral("The database address contains a password. Keep the password in "
                                            "~/.pgpass or a PGSERVICE entry instead."));
}

} // namespace

PgResult::PgResult(pg_result *result) : result_(result) {}

PgResult::~PgResult()
{
    PQclear(result_);
}

PgResult::PgResult(PgResult &&other) noexcept : result_(other.result_)
{
    other.result_ = nullptr;
}

PgResult &PgResult::operator=(PgResult &&other) noexcept
{
    std::swap(result_, other.result_);
    return *this;
}

int PgResult::rowCount() const
{
    return result_ ? PQntuples(result_) : 0;
}

int PgResult::columnCount() const
{
    return result_ ? PQnfields(result_) : 0;
}

QString PgResult::columnName(int column) const
{
    return QString::fromUtf8(PQfname(result_, column));
}

bool PgResult::isNull(int row, int column) const
{
    return PQgetisnull(result_, row, column) != 0;
}

QVariant PgResult::value(int row, int column) const
{
    if (isNull(row, column))
        return QVariant();
    const char *text = PQgetvalue(result_, row, column);
    const QByteArray raw(text, PQgetlength(result_, row, column));
    switch (PQftype(result_, column)) {
    case BoolOid:
        return raw == "t";
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return raw.toLongLong();
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return raw.toDouble();
    case DateOid:
        return QDate::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case TimestampOid:
    case TimestampTzOid:
        return QDateTime::fromString(QString::fromLatin1(raw).replace(u' ', u'T'), Qt::ISODateWithMs);
    case ByteaOid: {
        std::size_t length = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
        const QByteArray value(reinterpret_cast<const char *>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return value;
    }
    default:
        return QString::fromUtf8(raw);
    }
}

const char *PgResult::text(int row, int column, int &bytes) const
{
    bytes = PQgetlength(result_, row, column);
    return PQgetvalue(result_, row, column);
}

PgResult::Kind PgResult::columnKind(int column) const
{
    switch (PQftype(result_, column)) {
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return Kind::Integer;
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return Kind::Real;
    case BoolOid:
        return Kind::Boolean;
    case TextOid:
    case BpcharOid:
    case VarcharOid:
        return Kind::Text;
    default:
        return Kind::Other;
    }
}

qint64 PgResult::affectedRows() const
{
    return QByteArray(PQcmdTuples(result_)).toLongLong();
}

PgConnection::PgConnection(const QString &address) : name_(displayName(address))
{
    const QString uri = libpqUri(address);
    refusePassword(uri);
    conn_ = PQconnectdb(uri.toUtf8().constData());
    if (PQstatus(conn_) != CONNECTION_OK) {
        const QString reason = QString::fromUtf8(PQerrorMessage(conn_));
        PQfinish(conn_);
        conn_ = nullptr;
        PgErrors::raise({QStringLiteral("08001"), reason, {}, {}}, name_);
    }
    PQsetClientEncoding(conn_, "UTF8");
    // The server's notices ("table ... does not exist, skipping") are not the grower's.
    PQsetNoticeProcessor(
        conn_, [](void *, const char *) {}, nullptr);
}

PgConnection::~PgConnection()
{
    if (conn_)
        PQfinish(conn_);
}

bool PgConnection::isServerUri(const QString &aliasValue)
{
    return isServerAddress(aliasValue);
}

QString PgConnection::displayName(const QString &uri)
{
    const QUrl url(uri);
    const QString host = url.host().isEmpty() ? QStringLiteral("localhost") : url.host();
    return QStringLiteral("postgresql://%1%2").arg(host, url.path());
}

QString PgConnection::libpqUri(const QString &uri)
{
    if (!isServerUri(uri))
        return uri;
    const qsizetype scheme = uri.indexOf(QLatin1String("://"));
    return uri.left(scheme).toLower() + uri.mid(scheme);
}

QString PgConnection::maskPasswords(const QString &text)
{
    // The user information of an address ends at its last "@"; a password may hold
    // anything but blanks.
    static const QRegularExpression userPassword(
        QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^\\s/@:]*:)[^\\s]*@"));
    static const QRegularExpression passwordOption(QStringLiteral("(password\\s*=\\s*)('[^']*'|[^&\\s]*)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(userPassword, QStringLiteral("\\1***@"));
    masked.replace(passwordOption, QStringLiteral("\\1***"));
    return masked;
}

pg_result *PgConnection::run(const QString &sql, const QVariantList &params)
{
    std::vector<QByteArray> texts(std::size_t(params.size()));
    std::vector<const char *> values(std::size_t(params.size()), nullptr);
    std::vector<int> lengths(std::size_t(params.size()), 0);
    std::vector<int> formats(std::size_t(params.size()), 0);
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QVariant &value = params.at(i);
        const auto at = std::size_t(i);
        if (value.isNull())
            continue;
        switch (value.typeId()) {
        case QMetaType::Bool:
            texts[at] = value.toBool() ? "true" : "false";
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            texts[at] = QByteArray::number(value.toDouble(), 'g', 17);
            break;
        case QMetaType::QDate:
            texts[at] = value.toDate().toString(Qt::ISODate).toLatin1();
            break;
        case QMetaType::QDateTime:
            texts[at] = value.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
            break;
        case QMetaType::QByteArray:
            texts[at] = value.toByteArray();
            formats[at] = 1; // sent as bytes, not as text
            break;
        default:
            texts[at] = value.toString().toUtf8();
        }
        values[at] = texts[at].constData();
        lengths[at] = int(texts[at].size());
    }
    PGresult *result = PQexecParams(conn_, sql.toUtf8().constData(), int(params.size()), nullptr,
                                    values.data(), lengths.data(), formats.data(), 0);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    const PgErrors::Failure failure = failureOf(result, conn_);
    PQclear(result);
    PgErrors::raise(failure, name_);
}

PgResult PgConnection::query(const QString &sql, const QVariantList &params)
{
    return PgResult(run(sql, params));
}

void PgConnection::execute(const QString &sql, const QVariantList &params)
{
    PQclear(run(sql, params));
}

void PgConnection::executeScript(const QString &sql)
{
    PGresult *result = PQexec(conn_, sql.toUtf8().constData());
    if (result && (PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK)) {
        PQclear(result);
        return;
    }
    PgErrors::Failure failure;
    if (result) {
        failure = {fieldOf(result, PG_DIAG_SQLSTATE), fieldOf(result, PG_DIAG_MESSAGE_PRIMARY), {}, {}};
        PQclear(result);
    }
    if (failure.message.isEmpty())
        failure.message = QString::fromUtf8(PQerrorMessage(conn_));
    PgErrors::raise(failure, name_);
}

QVariant PgConnection::scalar(const QString &sql, const QVariantList &params)
{
    const PgResult result = query(sql, params);
    return result.rowCount() > 0 && result.columnCount() > 0 ? result.value(0, 0) : QVariant();
}

void PgConnection::copyIn(const QString &sql)
{
    PGresult *result = PQexec(conn_, sql.toUtf8().constData());
    const bool started = result && PQresultStatus(result) == PGRES_COPY_IN;
    const PgErrors::Failure failure = started ? PgErrors::Failure{} : failureOf(result, conn_);
    PQclear(result);
    if (!started)
        PgErrors::raise(failure, name_);
}

void PgConnection::copyData(const QByteArray &data, CopyRefusal *refused)
{
    if (!data.isEmpty() && PQputCopyData(conn_, data.constData(), int(data.size())) != 1)
        copyEnd(refused);
}

void PgConnection::copyEnd(CopyRefusal *refused)
{
    PQputCopyEnd(conn_, nullptr);
    std::optional<PgErrors::Failure> failure;
    QString context;
    while (PGresult *result = PQgetResult(conn_)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && !failure) {
            failure = failureOf(result, conn_);
            context = fieldOf(result, PG_DIAG_CONTEXT);
        }
        PQclear(result);
    }
    if (!failure && PQstatus(conn_) == CONNECTION_OK)
        return;
    if (!failure)
        failure = failureOf(nullptr, conn_);
    // The server says where: "COPY Csizes.DB, line 57, column Aantal: "abc"".
    static const QRegularExpression place(QStringLiteral(", line (\\d+)(?:, column ([^:]+))?"));
    if (const QRegularExpressionMatch match = place.match(context); match.hasMatch() && refused)
        *refused = {match.captured(1).toLongLong(), match.captured(2)};
    PgErrors::raise(*failure, name_);
}

void PgConnection::copyAbort() noexcept
{
    if (!conn_ || PQputCopyEnd(conn_, "stopped by the program") != 1)
        return;
    while (PGresult *result = PQgetResult(conn_))
        PQclear(result);
}

QString PgConnection::quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool PgConnection::tryAdvisoryLock(qint64 key)
{
    return scalar(QStringLiteral("SELECT pg_try_advisory_lock($1)"), {key}).toBool();
}

void PgConnection::advisoryUnlock(qint64 key)
{
    execute(QStringLiteral("SELECT pg_advisory_unlock($1)"), {key});
}

int PgConnection::serverProcessId() const
{
    return conn_ ? PQbackendPID(conn_) : 0;
}

bool PgConnection::isOpen() const
{
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

PgTransaction::PgTransaction(PgConnection &connection) : connection_(connection)
{
    if (PQtransactionStatus(connection.handle()) == PQTRANS_IDLE) {
        connection_.execute(QStringLiteral("BEGIN"));
    } else {
        static int counter = 0;
        savepoint_ = QStringLiteral("kv_%1").arg(++counter);
        connection_.execute(QStringLiteral("SAVEPOINT ") + savepoint_);
    }
}

PgTransaction::~PgTransaction()
{
    if (done_ || !connection_.isOpen())
        return;
    try {
        if (savepoint_.isEmpty())
            connection_.execute(QStringLiteral("ROLLBACK"));
        else {
            connection_.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint_);
            connection_.execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
        }
    } catch (const EDatabaseError &) {
        // The server ends a transaction of a lost connection by itself.
    }
}

void PgTransaction::commit()
{
    connection_.execute(savepoint_.isEmpty() ? QStringLiteral("COMMIT")
                                             : QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
    done_ = true;
}

} // namespace kv
