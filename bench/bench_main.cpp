#include <QApplication>
#include <QStringList>
#include <cstdio>

#include "bench/BenchRegistry.h"

int main(int argc, char *argv[])
{
    // Windows and reports lay out text with real fonts; the offscreen platform needs no
    // display unless one is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || !kv::bench::registry().contains(args.first())) {
        std::fprintf(stderr, "usage: kelvadorn-bench SUBCOMMAND [OPTIONS]\nsubcommands:\n");
        for (auto it = kv::bench::registry().cbegin(); it != kv::bench::registry().cend(); ++it)
            std::fprintf(stderr, "  %s\n", qPrintable(it.key()));
        return 2;
    }
    return kv::bench::registry().value(args.first())(args.mid(1));
}
