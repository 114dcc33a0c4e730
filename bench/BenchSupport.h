#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

double toMs(Clock::duration d);

double median(std::vector<double> values);

// Lets the event loop run for a while: the window draws and takes in what is pending.
void settle(int ms);

// A measurement that could not be taken; the bench stops and says why.
struct BenchError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Runs a then b, then b then a, and so on: each pair is measured close together, so load
// from elsewhere on the machine hits both sides alike. A warm-up pair is run first and
// dropped. Each callback runs its side once and returns the sample.
struct PairedSamples
{
    std::vector<double> a;
    std::vector<double> b;
};
PairedSamples runInterleaved(int pairs, const std::function<double()>& runA,
                             const std::function<double()>& runB);

// Calls trigger and spins the event loop until sender emits signal. Returns the time from
// just before trigger to the emission, or nothing on timeout.
template <typename Sender, typename Signal, typename Trigger>
std::optional<Clock::duration> timeUntil(Sender* sender, Signal signal, Trigger trigger,
                                         std::chrono::milliseconds timeout)
{
    QEventLoop loop;
    std::optional<Clock::time_point> firedAt;
    QObject::connect(sender, signal, &loop, [&] {
        if (!firedAt)
            firedAt = Clock::now();
        loop.quit();
    });
    QTimer expiry;
    expiry.setSingleShot(true);
    QObject::connect(&expiry, &QTimer::timeout, &loop, &QEventLoop::quit);

    const Clock::time_point start = Clock::now();
    trigger();
    if (!firedAt) {
        expiry.start(timeout);
        loop.exec();
    }
    if (!firedAt)
        return std::nullopt;
    return *firedAt - start;
}
