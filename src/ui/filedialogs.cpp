/*
 * Opens message boxes over the session's window and holds the caller until they are answered: two
 * only inform, one asks whether to save again, and all take text composed beforehand.
 */
#include "filedialogs.h"

#include "koreantexts.h"
#include "windowbox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace FileDialogs {

void showLoadWarning(QWidget *window, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, window->windowTitle(), text, QMessageBox::Ok, window);
    setKoreanButtonTexts(box);
    // Left to itself, Qt guesses the format, and text that looks like markup would be rendered
    // instead of shown as written.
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

bool askToRetrySave(QWidget *window, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, window->windowTitle(), text, QMessageBox::NoButton, window);
    box.setTextFormat(Qt::PlainText);
    QPushButton *retry = box.addButton(QStringLiteral("다시 시도(&R)"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QStringLiteral("저장하지 않고 닫기(&C)"), QMessageBox::DestructiveRole);
    box.setDefaultButton(retry);
    // Escape and the title bar's close count as this button, so only a real choice of retry
    // returns true.
    box.setEscapeButton(discard);
    execOverWindow(box, window);
    return box.clickedButton() == retry;
}

} // namespace FileDialogs
