#ifndef EVENTWAIT_H
#define EVENTWAIT_H

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <memory>

// Waits until every event and every timer without delay that was posted
// before the call has run, and no modal box is open: what the code queued
// (a warning after the window is drawn, a close) has happened by then, so a
// test can tell that something did not, without waiting a fixed time.
inline bool waitForQueuedWork()
{
    const auto reached = std::make_shared<bool>(false);
    QTimer::singleShot(0, qApp, [reached] { *reached = true; });
    return QTest::qWaitFor([reached] { return *reached && !QApplication::activeModalWidget(); });
}

#endif // EVENTWAIT_H
