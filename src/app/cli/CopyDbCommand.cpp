// kelvadorn-cli copy-db --from NAME --to NAME [--progress]: the whole cultivar database of
// one folder, alias or server database copied into another, for moving a nursery's data
// to a shared server and back.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/dbmaint/DatabaseCopy.h"

#include <QElapsedTimer>
#include <cstdio>
#include <unistd.h>

namespace {

// How far the copy is, on standard error: on a terminal one line rewritten in place, at
// most four times a second; elsewhere (a log, a pipe) only when asked, one line each
// time, so that logs of scheduled copies stay quiet.
class CopyProgress {
public:
    explicit CopyProgress(bool asked) : terminal_(isatty(STDERR_FILENO) != 0), on_(asked || terminal_) {}
    ~CopyProgress() { endLine(); }
    CopyProgress(const CopyProgress &) = delete;
    CopyProgress &operator=(const CopyProgress &) = delete;

    void show(qint64 done, qint64 total)
    {
        if (!on_ || (shown_.isValid() && shown_.elapsed() < 250 && done < total) || done == lastDone_)
            return;
        shown_.start();
        lastDone_ = done;
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        std::fprintf(stderr, "%s%lld of %lld records copied (%d %%)%s", terminal_ ? "\r" : "",
                     static_cast<long long>(done), static_cast<long long>(total), percent,
                     terminal_ ? "" : "\n");
        std::fflush(stderr);
        pending_ = terminal_;
    }

    // What follows (the tables copied, or why the copy failed) starts on a line of its own.
    void endLine()
    {
        if (pending_)
            std::fputs("\n", stderr);
        pending_ = false;
    }

private:
    bool terminal_;
    bool on_;
    bool pending_ = false;
    qint64 lastDone_ = -1;
    QElapsedTimer shown_;
};

int run(const kv::cli::CliOptions &options)
{
    const kv::DatabaseLocation from = options.database(QStringLiteral("from"));
    const kv::DatabaseLocation to = options.database(QStringLiteral("to"));
    kv::dbmaint::DatabaseCopy copy(from, to);
    {
        CopyProgress progress(options.has(QStringLiteral("progress")));
        copy.OnProgress = [&progress](qint64 done, qint64 total) { progress.show(done, total); };
        copy.OnLine = [&progress](const QString &line) {
            progress.endLine();
            kv::cli::printLine(line);
        };
        copy.Run();
    }
    kv::cli::printLine(QStringLiteral("%1 copied into %2").arg(from.shownName(), to.shownName()));
    return 0;
}

const kv::cli::Registration
    registration(QStringLiteral("copy-db"),
                 {.summary = QStringLiteral(
                      "copy a whole cultivar database into an empty one (NAME: a folder, an alias or a "
                      "postgresql:// address; --progress: also when standard error is no terminal)"),
                  .usage = QStringLiteral("--from NAME --to NAME [--progress]"),
                  .options = {QStringLiteral("from"), QStringLiteral("to")},
                  .flags = {QStringLiteral("progress")},
                  .run = run});

} // namespace
