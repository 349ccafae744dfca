#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace kv {

// One line of a grower's plan: a batch named by its size record, not yet looked up.
struct PlanLine {
    int line = 0;
    QString cultivar, origin, size;
    int method = 0;
    QDate marketDate;
    qint64 bulbs = 0;
};

// What is wrong with one line of a plan (line 1 being the header).
struct PlanProblem {
    int line = 0;
    QString text;
};

// Reads a plan in CSV: UTF-8, a header line, comma or semicolon separated, RFC 4180
// quoting; the columns cultivar, origin, size, method, harvest_end and bulbs found by
// their header name in any order (other columns are ignored). method: grond, water or
// ijstulpen in any case; harvest_end: a date "2027-02-10" or a week "2027-W07" (its
// Friday); bulbs: a whole number from 1. Every bad line is reported, each once.
class PlanReader {
public:
    struct Plan {
        QList<PlanLine> lines;
        QList<PlanProblem> problems; // by line
    };

    // Larger plans are refused whole: no nursery plans millions of batches.
    static constexpr qsizetype MaxBytes = 64 * 1024 * 1024;
    // No nursery plans more batches in a season; a larger plan is refused whole.
    static constexpr int MaxBatches = 100000;
    // Bad lines listed one by one; the rest are counted in one more problem.
    static constexpr int MaxProblemsListed = 1000;

    static Plan read(const QByteArray &text);
    // A value as a message quotes it: at most 40 characters.
    static QString quoted(const QString &value);
};

} // namespace kv
