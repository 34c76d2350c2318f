#include "filemessages.h"
#include "folderlock.h"
#include "folderpath.h"
#include "form1.h"
#include "koreantexts.h"
#include "recordset.h"
#include "session.h"
#include "sessionendsaver.h"
#include "signalcloser.h"
#include "startguard.h"
#include "windowraiser.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <cerrno>
#include <cstdio>

namespace {

// The box's first line goes to standard error as well, for a start from a
// terminal or a script.
void showLockProblem(const QString &text, const QString &folder)
{
    const QByteArray line = QStringLiteral("%1 (%2)\n").arg(text.section(QLatin1Char('\n'), 0, 0), folder).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);

    QMessageBox box(QMessageBox::Warning, Form1::title(), text, QMessageBox::Ok);
    setKoreanButtonTexts(box);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString lockFailure(const QString &folder, const FolderLock::Result &result)
{
    if (!result.runtimeFile) {
        const QString reason = result.systemError == EACCES
            ? QStringLiteral("이 폴더를 읽을 권한이 없습니다. 폴더 주인에게 읽기 권한을 받은 뒤 다시 시작해 주세요.")
            : QStringLiteral("폴더를 열 수 없습니다.");
        return QStringLiteral("StarLoom이 이 폴더의 파일을 잠그지 못해 창을 열지 않습니다.\n"
                              "잠그지 않고 열면 다른 사용자의 창이 같은 파일을 덮어쓸 수 있습니다.\n\n"
                              "폴더: %1\n%2")
            .arg(folder, reason);
    }
    const QString reason = result.systemError == EACCES
        ? QStringLiteral("권한이 없거나 읽기 전용인 폴더라서 잠금 파일을 만들 수 없습니다.")
        : QStringLiteral("잠금 파일을 만들 수 없습니다.");
    return QStringLiteral("StarLoom이 이 폴더의 파일을 잠그지 못해 창을 열지 않습니다.\n"
                          "잠그지 않고 열면 다른 창이 같은 파일을 덮어쓸 수 있습니다.\n\n"
                          "%1\n\n잠금 파일: %2\n%3")
        .arg(folder, result.path, reason);
}

} // namespace

int main(int argc, char *argv[])
{
    // Before Qt takes its own arguments out of argv.
    const char *argv0 = argc > 0 ? argv[0] : nullptr;
    StartGuard guard;
    QApplication app(argc, argv);
    guard.release();
    app.setWindowIcon(QIcon(QStringLiteral(":/starloom/icon.png")));
    installKoreanTranslation(app);

    // The record files live beside the program, whatever the working folder
    // and whatever the encoding of the folder's name.
    const QByteArray folderPath = FolderPath::ofProgram(argv0);
    const QString folder = FolderPath::displayName(folderPath);

    FolderLock lock(folderPath);
    const FolderLock::Result locked = lock.tryLock();
    if (locked.status == FolderLock::Status::HeldByAnother) {
        WindowRaiser::knock(lock.folderKey());
        showLockProblem(QStringLiteral("StarLoom이 이미 이 폴더의 파일로 열려 있습니다.\n"
                                       "두 창이 같은 파일을 저장하면 한쪽의 변경 내용이 사라지므로, "
                                       "이미 열린 창을 사용해 주세요.\n\n%1")
                            .arg(folder),
                        folder);
        return 1;
    }
    if (locked.status != FolderLock::Status::Locked) {
        showLockProblem(lockFailure(folder, locked), folder);
        return 1;
    }

    // The session's data outlive the window, which only shows and edits
    // them; the session decides when they are read and written, whatever
    // ends it.
    RecordSet records(folderPath);
    Session session(records);
    Form1 window(session);
    SignalCloser closer(&window);
    QObject::connect(&closer, &SignalCloser::closeRequested, &session, &Session::endBySignal);
    WindowRaiser raiser(&window, lock.folderKey());
    SessionEndSaver endSaver(session);
    window.show();
    return session.exitStatus(app.exec());
}
