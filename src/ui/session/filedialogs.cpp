/*
 * Shows boxes about files over a window and turns what the user did into a value for the caller.
 * Each function builds its box on the stack, runs it through execOverWindow() and reads any result
 * only after that returns. Nothing is saved here: the caller acts on the answer.
 */
#include "filedialogs.h"

#include "koreantexts.h"
#include "windowbox.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace FileDialogs {

void showLoadWarning(QWidget *window, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, window->windowTitle(), text, QMessageBox::Ok, window);
    setKoreanButtonTexts(box);
    // Left to itself, QMessageBox guesses whether a text is rich, and a folder name holding
    // something like a tag could be read as markup.
    box.setTextFormat(Qt::PlainText);
    execOverWindow(box, window);
}

void showConflictCopy(QWidget *window, const QString &text)
{
    QMessageBox box(QMessageBox::Information, window->windowTitle(), text, QMessageBox::Ok, window);
    setKoreanButtonTexts(box);
    box.setTextFormat(Qt::PlainText);
    execOverWindow(box, window);
}

FailedSaveAnswer askAboutFailedSave(QWidget *window, const QString &text, bool canSaveElsewhere)
{
    // NoButton, so that the box holds just the buttons added below.
    QMessageBox box(QMessageBox::Warning, window->windowTitle(), text, QMessageBox::NoButton, window);
    box.setTextFormat(Qt::PlainText);
    QPushButton *retry = box.addButton(QStringLiteral("다시 시도(&R)"), QMessageBox::AcceptRole);
    QPushButton *elsewhere = canSaveElsewhere
        ? box.addButton(QStringLiteral("다른 폴더에 저장(&S)..."), QMessageBox::ActionRole)
        : nullptr;
    QPushButton *discard = box.addButton(QStringLiteral("저장하지 않고 닫기(&C)"), QMessageBox::DestructiveRole);
    // Escape goes back, as it does everywhere else: one key must never
    // throw the session away.
    QPushButton *back = box.addButton(QStringLiteral("창으로 돌아가기(&B)"), QMessageBox::RejectRole);
    box.setDefaultButton(retry);
    box.setEscapeButton(back);
    execOverWindow(box, window);
    const QAbstractButton *clicked = box.clickedButton();
    if (clicked == retry)
        return FailedSaveAnswer::Retry;
    // Both pointers can be null, clicked when the box went away without a click and elsewhere when
    // it was not offered; without the first test they would match.
    if (elsewhere && clicked == elsewhere)
        return FailedSaveAnswer::SaveElsewhere;
    if (clicked == discard)
        return FailedSaveAnswer::CloseWithoutSaving;
    // Whatever matched no button above ends here, a null clicked included, so a dismissed box
    // gives up no changes.
    return FailedSaveAnswer::BackToWindow;
}

QString askForFolder(QWidget *window, const QString &suggested)
{
    // A documents folder not made yet would stand in the name box, and the
    // dialog would offer a folder that is not there: its nearest existing
    // parent is shown instead.
    QDir start(suggested);
    while (!start.exists() && start.cdUp()) {
    }
    QFileDialog dialog(window, QStringLiteral("아이돌 목록을 저장할 폴더 선택"), start.absolutePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("이 폴더에 저장"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("취소"));
    // Cancelling gives an empty string, on which the session's saveBeforeClosing() goes round its
    // loop and tries the save again.
    if (execOverWindow(dialog, window) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace FileDialogs
