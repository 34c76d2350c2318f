#include "filemessages.h"
#include "folderlock.h"
#include "folderpath.h"
#include "form1.h"
#include "koreantexts.h"
#include "recordset.h"
#include "samplerecords.h"
#include "session.h"
#include "sessionendsaver.h"
#include "signalcloser.h"
#include "standarderror.h"
#include "startguard.h"
#include "windowicon.h"
#include "windowlayout.h"
#include "windowraiser.h"

#include <QApplication>
#include <QByteArray>
#include <QChar>
#include <QIcon>
#include <QMessageBox>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace {

// The box's first line goes to standard error as well, for a start from a
// terminal or a script.
void showLockProblem(const QString &text, const QString &folder)
{
    printErrorLine(QStringLiteral("%1 (%2)").arg(text.section(QLatin1Char('\n'), 0, 0), folder));

    QMessageBox box(QMessageBox::Warning, Form1::title(), text, QMessageBox::Ok);
    setKoreanButtonTexts(box);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// The window's layout, one control a line, for the scripts that drive the
// window from outside and find its controls by it.
int printLayout()
{
    const QByteArray bytes = WindowLayout::listing().toUtf8();
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before Qt takes its own arguments out of argv.
    const char *argv0 = argc > 0 ? argv[0] : nullptr;
    // Before the application object, so that it needs no display and
    // touches no file.
    if (argc == 2 && qstrcmp(argv[1], "--print-layout") == 0)
        return printLayout();
    StartGuard guard;
    QApplication app(argc, argv);
    guard.release();
    app.setWindowIcon(WindowIcon::make());
    installKoreanTranslation(app);

    // The record files live beside the program, whatever the working folder
    // and whatever the encoding of the folder's name.
    const QByteArray folderPath = FolderPath::ofProgram(argv0);
    const QString folder = FolderPath::displayName(folderPath);

    FolderLock lock(folderPath);
    const FolderLock::Result locked = lock.tryLock();
    if (locked.status == FolderLock::Status::HeldByAnother) {
        // Only a StarLoom that answers the knock is known to hold it.
        const bool answered = WindowRaiser::knock(lock.folderKey());
        showLockProblem(FileMessages::lockHeldByAnother(folder, answered), folder);
        return 1;
    }
    if (locked.status != FolderLock::Status::Locked) {
        showLockProblem(FileMessages::lockFailure(folder, locked), folder);
        return 1;
    }

    // A first start: a folder that holds no record file yet gets the
    // samples that came with the program, and one whose copy fails starts
    // without files, as the folder is.
    if (!folderPath.isEmpty())
        SampleRecords::copyIntoEmptyFolder(folderPath, folderPath + '/' + SampleRecords::folderName);

    // The session's data outlive the window, which only shows and edits
    // them; the session decides when they are read and written, whatever
    // ends it.
    RecordSet records(folderPath);
    Session session(records);
    // The files are read while the window measures its fonts.
    session.beginReading();
    Form1 window(session);
    SignalCloser closer(&window);
    QObject::connect(&closer, &SignalCloser::closeRequested, &session, &Session::endBySignal);
    WindowRaiser raiser(&window, lock.folderKey());
    SessionEndSaver endSaver(session);
    window.show();
    return session.exitStatus(app.exec());
}
