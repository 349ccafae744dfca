#pragma once

#include <ctime>
#include <sys/resource.h>

namespace kv::bench {

// The largest resident memory the process has had so far, in MiB.
inline double PeakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Processor time of this process: a measure that other programs on a busy machine do not
// stretch.
class CpuTimer {
public:
    CpuTimer() : start_(std::clock()) {}
    long long restart()
    {
        const std::clock_t now = std::clock();
        const long long ms = (long long)(now - start_) * 1000 / CLOCKS_PER_SEC;
        start_ = now;
        return ms;
    }

private:
    std::clock_t start_;
};

} // namespace kv::bench
