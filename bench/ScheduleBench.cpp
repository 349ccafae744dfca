#include "bench/BenchRegistry.h"
#include "domain/schedule/ScheduleScenario.h"
#include "domain/schedule/SizeRecordValues.h"

#include <QElapsedTimer>
#include <cstdio>
#include <ctime>

namespace {

using namespace kv;

// A full RecalcForRecord (housing date moved into a period with data, the housing flow,
// the period lookups and the G-stage rule) on the window's models, many times over.
int benchSchedule(const QStringList &args)
{
    const int runs = args.isEmpty() ? 200000 : std::max(1, args.first().toInt());
    SizeRecordValues record = SizeRecordValues::parse(QStringLiteral(
        "DnaG20=21,Dk_p1=70,Dk_p3=98,Dk_p4=105,Kd_p1=28,Kd_p2=24,Kd_p3=21,Kd_p4=18,Gstagemin=01/09"));
    ScheduleCalculation schedule;
    schedule.setLocale(QLocale(QLocale::Dutch, QLocale::Netherlands));
    schedule.setRecord(&record);
    ScheduleScenario::Show(schedule, 2000, MethodGrond);

    const TDateTime housingDates[] = {toDateTime(QDate(2000, 11, 20)), toDateTime(QDate(2001, 1, 10)),
                                      toDateTime(QDate(2001, 2, 10)), toDateTime(QDate(2001, 3, 30))};
    // Processor time of this process as well as the time on the clock: on a shared
    // machine the clock also counts the time other programs had the processor.
    QElapsedTimer timer;
    timer.start();
    timespec cpuStart{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
    for (int i = 0; i < runs; ++i) {
        schedule.ClearCalendarFocus();
        schedule.Ical().SetDate(housingDates[i % 4]);
        schedule.RecalcForRecord();
    }
    const double ns = static_cast<double>(timer.nsecsElapsed());
    timespec cpuEnd{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
    const double cpuNs =
        double(cpuEnd.tv_sec - cpuStart.tv_sec) * 1e9 + double(cpuEnd.tv_nsec - cpuStart.tv_nsec);
    std::printf("schedule: %d runs of RecalcForRecord, %.2f us processor time per schedule (%.2f us on the "
                "clock; last status %d, housing %s)\n",
                runs, cpuNs / runs / 1000.0, ns / runs / 1000.0, schedule.status(),
                qPrintable(toQDate(schedule.Ical().CurrentDate()).toString(Qt::ISODate)));
    std::printf("us-cpu schedule: %.2f\n", cpuNs / runs / 1000.0);
    return 0;
}

const bench::Registration registration(QStringLiteral("schedule"), benchSchedule);

} // namespace
