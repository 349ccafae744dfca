// libFuzzer target for the CSV plan of a forcing programme: every input goes through the
// plan reader, which must answer every record of the text after the header with exactly
// one batch or with problems naming its line, and must never throw anything but the
// program's own exceptions. A broken promise aborts, which libFuzzer keeps as a finding.
#include "domain/programme/CsvRecords.h"
#include "domain/programme/PlanReader.h"
#include "platform/core/Exceptions.h"

#include <QByteArray>
#include <QSet>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

[[noreturn]] void Broken(const char *what, int line)
{
    std::fprintf(stderr, "plan reader broke its promise: %s (line %d)\n", what, line);
    std::abort();
}

void CheckEveryLineAnswered(const QByteArray &text, const kv::PlanReader::Plan &plan)
{
    const int lastLine = int(text.count('\n')) + 1;
    QSet<int> batchLines, problemLines;
    for (const kv::PlanLine &batch : plan.lines) {
        if (batch.line < 2 || batch.line > lastLine)
            Broken("a batch outside the text", batch.line);
        if (batchLines.contains(batch.line))
            Broken("two batches from one line", batch.line);
        if (batch.cultivar.isEmpty() || batch.size.isEmpty() || batch.bulbs < 1 ||
            !batch.marketDate.isValid())
            Broken("a batch with an empty or bad value", batch.line);
        batchLines.insert(batch.line);
    }
    for (const kv::PlanProblem &problem : plan.problems) {
        if (problem.line < 1 || problem.line > lastLine)
            Broken("a problem outside the text", problem.line);
        if (problem.text.isEmpty())
            Broken("a problem without words", problem.line);
        if (batchLines.contains(problem.line))
            Broken("a line both a batch and a problem", problem.line);
        problemLines.insert(problem.line);
    }

    // The records of the text, the header first; without one nothing more is promised.
    const QList<kv::CsvRecords::Record> records =
        kv::CsvRecords::parse(text, kv::CsvRecords::guessDelimiter(text));
    if (records.isEmpty()) {
        if (!plan.lines.isEmpty() || plan.problems.size() != 1)
            Broken("an empty plan not refused with one problem", 1);
        return;
    }
    if (plan.lines.isEmpty() && plan.problems.size() == 1 &&
        plan.problems.constFirst().line == records.at(0).line)
        return; // the header is refused, and with it the plan
    // Past a thousand bad lines the rest are counted in one problem on the first of them.
    int countedFrom = lastLine + 1;
    if (plan.problems.size() > kv::PlanReader::MaxProblemsListed)
        countedFrom = plan.problems.constLast().line;
    for (qsizetype r = 1; r < records.size(); ++r) {
        const int line = records.at(r).line;
        if (line >= countedFrom)
            break;
        if (!batchLines.contains(line) && !problemLines.contains(line))
            Broken("a line neither a batch nor a problem", line);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    kv::PlanReader::Plan plan;
    try {
        plan = kv::PlanReader::read(text);
    } catch (const kv::Exception &) {
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "plan reader threw %s\n", e.what());
        std::abort();
    } catch (...) {
        std::fprintf(stderr, "plan reader threw something unknown\n");
        std::abort();
    }
    CheckEveryLineAnswered(text, plan);
    return 0;
}
