#pragma once

#include "engine/database/DatabaseLocation.h"

#include <QDate>
#include <QLocale>
#include <QMap>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace kv::cli {

// Exit codes: bad input (a wrong command line) and a failure of the work itself.
constexpr int ExitBadInput = 2;
constexpr int ExitFailure = 1;

// A bad command line: its text is the one-line message, the exit code is 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString &text) : std::runtime_error(text.toUtf8().toStdString()) {}
};

// The text as one line a terminal shows as it is: line breaks become blanks, other
// control characters as a backslash, "x" and two hex digits.
QString printable(const QString &text);
// A database name (folder, alias or address) as a message may show it: an address's
// password masked.
QString shownName(const QString &name);
// "kelvadorn-cli COMMAND: MESSAGE" as one printable line on standard error, passwords masked.
void printError(const QString &command, const QString &message);
void printError(const char *command, const QString &message);
// One printable line on standard output, passwords masked, written out at once.
void printLine(const QString &line);

// "--name value" pairs of a subcommand, checked against the names it knows, "--name"
// switches without a value (flags), and at most `arguments` plain arguments. An option
// given twice is refused: which of the two was meant cannot be told.
class CliOptions {
public:
    CliOptions(const QStringList &args, const QStringList &known, const QStringList &flags = {},
               int arguments = 0);
    bool has(const QString &name) const { return values_.contains(name); }
    QString value(const QString &name, const QString &fallback = QString()) const
    {
        return values_.value(name, fallback);
    }
    QString required(const QString &name) const;
    // The plain arguments, in their order.
    QStringList arguments() const { return arguments_; }
    QDate date(const QString &name) const; // YYYY-MM-DD
    int season(const QString &name) const; // 1990..3000
    // --locale NAME, or the program's rule: the system's locale, Dutch when it is C/POSIX.
    QLocale locale() const;
    // The database an option names (a folder, an alias or a postgresql:// address),
    // read once for the whole command. Throws UsageError when it is missing or empty,
    // EDatabaseError when it is an address the program cannot use.
    DatabaseLocation database(const QString &name) const;

private:
    QMap<QString, QString> values_;
    QStringList arguments_;
};

// Runs a subcommand body: a UsageError becomes one line on standard error and exit
// code 2, any other error one line with its cause and exit code 1.
int runCommand(const QString &command, const std::function<int()> &body);

} // namespace kv::cli
