#ifndef UISTEP_H
#define UISTEP_H

#include "median.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <vector>

// Timing one step of the window, for the interaction benchmarks.
namespace Bench {

// Lets the window handle what the step left queued: layout, repaint.
inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Runs prepare (untimed) and then step (timed, until done() holds and the
// window has drawn what followed) runs times; the median in milliseconds.
inline double timeStep(int runs, const std::function<void()> &prepare, const std::function<void()> &step,
                       const std::function<bool()> &done)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        settle();
        QElapsedTimer timer;
        timer.start();
        step();
        while (!done())
            QCoreApplication::processEvents();
        settle();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

} // namespace Bench

#endif // UISTEP_H
