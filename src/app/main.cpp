#include "folderlock.h"
#include "form1.h"
#include "koreantexts.h"
#include "recordset.h"
#include "signalcloser.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/starloom/icon.png")));
    installKoreanTranslation(app);

    // The record files live beside the program, whatever the working folder.
    const QString folder = QCoreApplication::applicationDirPath();

    FolderLock lock(folder);
    if (!lock.tryLock()) {
        QMessageBox box(QMessageBox::Warning, Form1::title(),
                        QStringLiteral("StarLoom이 이미 이 폴더의 파일로 열려 있습니다.\n"
                                       "두 창이 같은 파일을 저장하면 한쪽의 변경 내용이 사라지므로, "
                                       "이미 열린 창을 사용해 주세요.\n\n%1")
                            .arg(folder),
                        QMessageBox::Ok);
        setKoreanButtonTexts(box);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 1;
    }

    // The session's data outlive the window, which only shows and edits them.
    RecordSet records(folder);
    Form1 window(records);
    SignalCloser closer(&window);
    QObject::connect(&closer, &SignalCloser::closeRequested, &window, &Form1::closeBySignal, Qt::QueuedConnection);
    window.show();
    return app.exec();
}
