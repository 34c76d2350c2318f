#ifndef BENCHWINDOW_H
#define BENCHWINDOW_H

#include "form1.h"
#include "recordset.h"
#include "session.h"
#include "uistep.h"

#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

namespace Bench {

// The window on record files in a folder of their own, as the program
// opens it at its start: shown, exposed and settled before anything is
// timed. window() is null where the files could not be written or the
// window was never exposed.
class WindowOnFiles
{
public:
    // writeFiles puts stat.ini and idol.ini into the folder it is given.
    explicit WindowOnFiles(const std::function<bool(const QString &folder)> &writeFiles)
    {
        if (!m_folder.isValid() || !writeFiles(m_folder.path()))
            return;
        m_records.emplace(m_folder.path());
        m_session.emplace(*m_records);
        m_window.emplace(*m_session);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(&*m_window))
            return;
        settle();
        m_ready = true;
    }
    Q_DISABLE_COPY(WindowOnFiles)

    Form1 *window() { return m_ready ? &*m_window : nullptr; }

private:
    QTemporaryDir m_folder;
    std::optional<RecordSet> m_records;
    std::optional<Session> m_session;
    std::optional<Form1> m_window;
    bool m_ready = false;
};

} // namespace Bench

#endif // BENCHWINDOW_H
