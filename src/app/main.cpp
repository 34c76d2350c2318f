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
#include "windowraiser.h"

#include <QApplication>
#include <QByteArray>
#include <QChar>
#include <QIcon>
#include <QMessageBox>
#include <QString>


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

} // namespace

int main(int argc, char *argv[])
{
    // Before Qt takes its own arguments out of argv.
    const char *argv0 = argc > 0 ? argv[0] : nullptr;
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
