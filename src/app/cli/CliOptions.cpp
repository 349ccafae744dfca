#include "app/cli/CliOptions.h"

#include "domain/season/SeasonModel.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ProgramLocale.h"

#include <cstdio>
#include <functional>

namespace kv::cli {

CliOptions::CliOptions(const QStringList &args, const QStringList &known)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (!arg.startsWith(QLatin1String("--")) || !known.contains(arg.mid(2)))
            throw UsageError(QStringLiteral("unknown argument '%1'").arg(arg));
        if (i + 1 >= args.size())
            throw UsageError(QStringLiteral("%1 needs a value").arg(arg));
        values_.insert(arg.mid(2), args.at(++i));
    }
}

QString CliOptions::required(const QString &name) const
{
    if (!has(name))
        throw UsageError(QStringLiteral("--%1 is required").arg(name));
    return value(name);
}

QDate CliOptions::date(const QString &name) const
{
    const QString text = required(name);
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw UsageError(QStringLiteral("bad --%1 '%2': expected YYYY-MM-DD").arg(name, text));
    return date;
}

int CliOptions::season(const QString &name) const
{
    const QString text = required(name);
    bool ok = false;
    const int year = text.toInt(&ok);
    if (!ok || year < SeasonModel::MinYear || year > SeasonModel::MaxYear)
        throw UsageError(QStringLiteral("bad --%1 '%2': expected a year from %3 to %4")
                             .arg(name, text)
                             .arg(SeasonModel::MinYear)
                             .arg(SeasonModel::MaxYear));
    return year;
}

QLocale CliOptions::locale() const
{
    if (!has(QStringLiteral("locale")))
        return ProgramLocale();
    const QString name = value(QStringLiteral("locale"));
    const QLocale locale(name);
    if (locale.language() == QLocale::C && name != QLatin1String("C") && name != QLatin1String("POSIX"))
        throw UsageError(QStringLiteral("unknown --locale '%1'").arg(name));
    return locale;
}

int runCommand(const char *command, const std::function<int()> &body)
{
    try {
        return body();
    } catch (const UsageError &e) {
        std::fprintf(stderr, "kelvadorn-cli %s: %s\n", command, e.what());
    } catch (const kv::Exception &e) {
        std::fprintf(stderr, "kelvadorn-cli %s: %s\n", command,
                     qPrintable(QString(e.message()).simplified()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kelvadorn-cli %s: %s\n", command, e.what());
    }
    return 2;
}

} // namespace kv::cli
