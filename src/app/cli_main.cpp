/*
 * Prints a usage line to standard error and exits with status 2.
 */
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::fprintf(stderr, "usage: kelvadorn-cli COMMAND [OPTIONS]\n");
    return 2;
}
