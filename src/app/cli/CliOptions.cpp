/*
 * Reads a subcommand's command line into named values and plain arguments, and turns the typed
 * options (date, season, locale, database) into values or UsageErrors. runSubcommand handles a
 * lone "--help" itself, then builds the CliOptions and runs the body inside runCommand, so every
 * UsageError thrown while reading options or doing the work becomes exit code 2, and other errors
 * exit code 1. Every line the program prints goes through printable after passwords are masked, so
 * one message stays one terminal line.
 */
#include "app/cli/CliOptions.h"

#include "app/cli/CliRegistry.h"
#include "domain/season/SeasonModel.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ProgramLocale.h"

#include <QRegularExpression>
#include <cstdio>
#include <functional>

namespace kv::cli {

// Words are taken as plain arguments while fewer than `arguments` have been taken and the word
// does not start with '-'. Anything else must be "--name" with a known name. For example, with
// arguments 1, the input {"a", "b"} takes "a" and then refuses "b" as an unknown argument, and
// "-db" is refused because it lacks the second dash.
CliOptions::CliOptions(const QStringList &args, const QStringList &known, const QStringList &flags,
                       int arguments)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (!arg.startsWith(u'-') && arguments_.size() < arguments) {
            arguments_ << arg;
            continue;
        }
        const QString name = arg.mid(2);
        const bool flag = flags.contains(name);
        if (!arg.startsWith(QLatin1String("--")) || !(known.contains(name) || flag))
            throw UsageError(QStringLiteral("unknown argument '%1'").arg(arg));
        // The check covers flags too, so "--progress --progress" is refused like a repeated value
        // option.
        if (values_.contains(name))
            throw UsageError(QStringLiteral("%1 is given more than once").arg(arg));
        if (flag) {
            // A flag is stored with an empty value, so has() sees it and value() gives an empty
            // string.
            values_.insert(name, QString());
            continue;
        }
        if (i + 1 >= args.size())
            throw UsageError(QStringLiteral("%1 needs a value").arg(arg));
        // The next word is taken verbatim even when it starts with "--", so "--db --to" sets db to
        // "--to".
        values_.insert(name, args.at(++i));
    }
}

QString CliOptions::required(const QString &name) const
{
    // Only absence is refused here; an explicit empty value such as --x "" is returned as empty.
    if (!has(name))
        throw UsageError(QStringLiteral("--%1 is required").arg(name));
    return value(name);
}

QDate CliOptions::date(const QString &name) const
{
    const QString text = required(name);
    // Four digits of year: the date reader would also take a sign or a shorter year.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // A string of the right shape can still be an impossible day: "2024-02-30" passes the pattern,
    // but fromString gives an invalid date, which is refused with the same message.
    const QDate date =
        shape.match(text).hasMatch() ? QDate::fromString(text, QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!date.isValid())
        throw UsageError(QStringLiteral("bad --%1 '%2': expected YYYY-MM-DD").arg(name, text));
    return date;
}

int CliOptions::season(const QString &name) const
{
    const QString text = required(name);
    bool ok = false;
    const int year = text.toInt(&ok);
    // The bounds come from SeasonModel, so the message always quotes the range the model accepts.
    if (!ok || year < SeasonModel::MinYear || year > SeasonModel::MaxYear)
        throw UsageError(QStringLiteral("bad --%1 '%2': expected a year from %3 to %4")
                             .arg(name, text, QString::number(SeasonModel::MinYear),
                                  QString::number(SeasonModel::MaxYear)));
    return year;
}

QLocale CliOptions::locale() const
{
    if (!has(QStringLiteral("locale")))
        return ProgramLocale();
    const QString name = value(QStringLiteral("locale"));
    const QLocale locale(name);
    // QLocale falls back to the C locale for a name it does not know. A C language for any name
    // other than "C" or "POSIX" therefore means the name was not recognised, for example "xx_YY".
    if (locale.language() == QLocale::C && name != QLatin1String("C") && name != QLatin1String("POSIX"))
        throw UsageError(QStringLiteral("unknown --locale '%1'").arg(name));
    return locale;
}

DatabaseLocation CliOptions::database(const QString &name) const
{
    const QString text = required(name);
    // A blank or whitespace-only value is refused here, before DatabaseLocation::fromName sees it.
    if (text.trimmed().isEmpty())
        throw UsageError(QStringLiteral("--%1 needs a folder, an alias or a database address").arg(name));
    return DatabaseLocation::fromName(text);
}

QString printable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Breaks become blanks first, and simplified() then collapses the runs and trims them:
        // "a\r\nb" becomes "a  b" and then "a b". A bell, U+0007, becomes "\x07".
        if (c == u'\r' || c == u'\n' || c == u'\t')
            out += u' ';
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out.simplified();
}

QString shownName(const QString &name)
{
    return DatabaseLocation::withPasswordsMasked(name);
}

void printError(const QString &command, const QString &message)
{
    std::fprintf(stderr, "kelvadorn-cli %s: %s\n", printable(command).toUtf8().constData(),
                 printable(DatabaseLocation::withPasswordsMasked(message)).toUtf8().constData());
}

void printError(const char *command, const QString &message)
{
    printError(QString::fromUtf8(command), message);
}

void printLine(const QString &line)
{
    std::printf("%s\n", printable(DatabaseLocation::withPasswordsMasked(line)).toUtf8().constData());
    // Each line is flushed as it is written, so standard output stays in step with the lines
    // written to standard error.
    std::fflush(stdout);
}

int runCommand(const QString &command, const std::function<int()> &body)
{
    try {
        return body();
    } catch (const UsageError &e) {
        printError(command, QString::fromUtf8(e.what()));
        return ExitBadInput;
    } catch (const kv::Exception &e) {
        printError(command, e.message());
    } catch (const std::exception &e) {
        printError(command, QString::fromUtf8(e.what()));
    }
    return ExitFailure;
}

QString usageLine(const QString &name, const Subcommand &command)
{
    QStringList forms;
    // Each line of the usage becomes a form of its own. The join indents later forms by seven
    // blanks so they line up under the first after "usage: ".
    for (const QString &form : command.usage.split(u'\n'))
        forms << QStringLiteral("kelvadorn-cli %1 %2").arg(name, form).trimmed();
    return QStringLiteral("usage: ") + forms.join(QLatin1String("\n       "));
}

int runSubcommand(const QString &name, const Subcommand &command, const QStringList &args)
{
    // Only "--help" as the sole argument prints the help; among other arguments it reaches
    // CliOptions and is refused as unknown.
    if (args == QStringList{QStringLiteral("--help")}) {
        std::printf("%s\n%s\n", qPrintable(usageLine(name, command)), qPrintable(command.summary));
        return 0;
    }
    return runCommand(name, [&] {
        // The options are parsed inside the body, so their UsageErrors are caught by runCommand
        // and give exit code 2.
        const CliOptions options(args, command.options, command.flags, command.arguments);
        return command.run(options);
    });
}

} // namespace kv::cli
