/*
 * Carries out the single SQL form the upgrade uses: ALTER TABLE with ADD or DROP of one field. The
 * statement is matched against a regular expression and applied through TRestructure on the
 * database acquired by name. Any other statement, or a type name fieldTypeFromName does not know,
 * throws EDatabaseError.
 */
#include "engine/dataset/TQuery.h"

#include "engine/database/TDatabase.h"
#include "engine/schema/TRestructure.h"
#include "platform/core/Exceptions.h"

#include <QRegularExpression>
#include <memory>

namespace kv {

namespace {

// "name" with doubled quotes inside, or a bare name.
const QString quotedName = QStringLiteral(R"(("(?:[^"]|"")+"|[A-Za-z_][A-Za-z0-9_.]*))");

QString unquote(const QString &name)
{
    // Strips the surrounding double quotes and turns each doubled quote back into one, so "Ab""c"
    // becomes Ab"c; bare names come back unchanged.
    if (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')) && name.size() >= 2)
        return name.mid(1, name.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return name;
}

} // namespace

void TQuery::ExecSQL()
{
    // The lines are joined and whitespace is collapsed, so the two-line form matches as a single
    // line.
    const QString statement = SQL.join(QLatin1Char('\n')).simplified();
    // The captures are: 1 the table, 2 ADD or DROP, 3 an optional table qualifier before the
    // field, 4 the field, 5 a type name, 6 a size in brackets. The trailing semicolon is optional.
    static const QRegularExpression alter(
        QStringLiteral("^ALTER\\s+TABLE\\s+%1\\s+(ADD|DROP)\\s+(?:%1\\s*\\.\\s*)?%1(?:\\s+([A-Za-z]+)(?:\\s*"
                       "\\(\\s*(\\d+)\\s*\\))?)?\\s*;?$")
            .arg(quotedName),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = alter.match(statement);
    if (!match.hasMatch())
        throw EDatabaseError(QStringLiteral("Invalid use of keyword or unsupported statement:\n%1")
                                 .arg(SQL.join(QLatin1Char('\n'))));
    const QString table = unquote(match.captured(1));
    const bool add = match.captured(2).compare(QLatin1String("ADD"), Qt::CaseInsensitive) == 0;
    const QString qualifier = unquote(match.captured(3));
    const QString field = unquote(match.captured(4));
    // A qualifier, when given, must name the same table, compared without regard to case.
    if (!qualifier.isEmpty() && qualifier.compare(table, Qt::CaseInsensitive) != 0)
        throw EDatabaseError(QStringLiteral("Invalid field reference %1.%2").arg(qualifier, field));

    const std::shared_ptr<TDatabase> database = TDatabase::acquire(databaseName_);
    TRestructure restructure(*database, table);
    if (!add) {
        // DROP takes only a field name; a type after it is refused.
        if (!match.captured(5).isEmpty())
            throw EDatabaseError(QStringLiteral("Invalid use of keyword: %1").arg(match.captured(5)));
        restructure.dropField(field);
        return;
    }
    TFieldType type;
    if (match.captured(5).isEmpty() || !fieldTypeFromName(match.captured(5), type))
        throw EDatabaseError(QStringLiteral("Invalid field type: %1").arg(match.captured(5)));
    // A missing size reads as 0, and a string field with no positive size gets 255.
    int size = match.captured(6).toInt();
    if (type == TFieldType::ftString && size <= 0)
        size = 255;
    restructure.addField(field, type, size);
}

} // namespace kv
