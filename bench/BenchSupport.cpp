/*
 * Helpers for timing two sides fairly and summarising their samples.
 */
#include "BenchSupport.h"

#include <algorithm>

double toMs(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts its own copy. An even count averages the middle two: 1, 4, 6, 9 gives 5; no values give 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

PairedSamples runInterleaved(int pairs, const std::function<double()>& runA,
                             const std::function<double()>& runB)
{
    runA();
    runB();
    PairedSamples samples;
    for (int i = 0; i < pairs; ++i) {
        // Three pairs run as ab, ba, ab, yet a[i] and b[i] still come from the same pair.
        if (i % 2 == 0) {
            samples.a.push_back(runA());
            samples.b.push_back(runB());
        } else {
            samples.b.push_back(runB());
            samples.a.push_back(runA());
        }
    }
    return samples;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
