#ifndef WINDOWSCRIPT_H
#define WINDOWSCRIPT_H

// The roster's commands as a player gives them, in a script of steps such as
// "modify 2; set name X; delete 1 yes; save", for the tests that walk a
// user's path through the window.

#include "windowdriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

// Polls from whatever event loop runs (a menu's or a dialog's exec()) until
// finder returns a widget, then hands it to act. Gives up after two seconds.
inline void whenShown(const std::function<QWidget *()> &finder, const std::function<void(QWidget *)> &act,
               int tries = 200)
{
    QTimer::singleShot(10, qApp, [finder, act, tries] {
        if (QWidget *w = finder())
            act(w);
        else if (tries > 0)
            whenShown(finder, act, tries - 1);
    });
}

inline QWidget *modal()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

inline void commitText(QWidget *w, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(w, &event);
}

inline void pasteText(QWidget *w, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}

// The window, shown and active from the start: the editing needs the focus.
struct Window : WindowDriver
{
    explicit Window(const QString &folder)
        : WindowDriver(folder)
    {
        showActive();
    }
};

// Answers the Delete question box with the given button, recording what it asked.
struct DeleteAnswer
{
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    bool asked = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool yesIsDefault = false;
    Qt::TextFormat format = Qt::AutoText;
    QString labelText;
    Qt::TextFormat labelFormat = Qt::AutoText;

    void arm()
    {
        whenShown(modal, [this](QWidget *w) {
            auto *box = static_cast<QMessageBox *>(w);
            asked = true;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            yesIsDefault = box->defaultButton() && box->defaultButton() == box->button(QMessageBox::Yes);
            format = box->textFormat();
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
                labelText = label->text();
                labelFormat = label->textFormat();
            }
            if (QAbstractButton *button = box->button(answer))
                QTest::mouseClick(button, Qt::LeftButton);
            else
                box->reject();
        });
    }
};

// Runs a command sequence such as "modify 2; set name X; delete 1 yes; save".
// Returns an empty text when every step ran, otherwise what went wrong.
inline QString run(Window &w, const QString &script)
{
    const QStringList steps = script.split(u';', Qt::SkipEmptyParts);
    for (const QString &rawStep : steps) {
        const QString step = rawStep.trimmed();
        const QStringList words = step.split(u' ');
        const QString verb = words.value(0);
        if (verb == QLatin1String("select")) {
            w.clickRow(words.value(1).toInt());
        } else if (verb == QLatin1String("modify")) {
            w.doubleClickRow(words.value(1).toInt());
        } else if (verb == QLatin1String("menumodify")) {
            if (!w.rightPressRow(words.value(1).toInt(), [](QMenu *m) { QTest::keyClick(m, Qt::Key_M); }))
                return QStringLiteral("no menu at: ") + step;
        } else if (verb == QLatin1String("menu")) {
            // The menu opened with the right button and closed unused.
            if (!w.rightPressRow(words.value(1).toInt(), [](QMenu *m) { QTest::keyClick(m, Qt::Key_Escape); }))
                return QStringLiteral("no menu at: ") + step;
        } else if (verb == QLatin1String("down")) {
            w.lstIdol->setFocus();
            QTest::keyClick(w.lstIdol, Qt::Key_Down);
        } else if (verb == QLatin1String("clickmodify")) {
            // The entry chosen with the left button instead of its access key.
            const bool menuShown = w.rightPressRow(words.value(1).toInt(), [](QMenu *m) {
                const QList<QAction *> entries = m->actions();
                if (!entries.isEmpty())
                    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(entries.first()).center());
            });
            if (!menuShown)
                return QStringLiteral("no menu at: ") + step;
        } else if (verb == QLatin1String("delete")) {
            DeleteAnswer answer;
            answer.answer = words.value(2) == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No;
            const bool menuShown = w.rightPressRow(words.value(1).toInt(), [&answer](QMenu *m) {
                answer.arm();
                QTest::keyClick(m, Qt::Key_D);
            });
            if (!menuShown)
                return QStringLiteral("no menu at: ") + step;
            if (!answer.asked)
                return QStringLiteral("no question at: ") + step;
        } else if (verb == QLatin1String("add")) {
            QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        } else if (verb == QLatin1String("save")) {
            QTest::mouseClick(w.cmdSave, Qt::LeftButton);
        } else if (verb == QLatin1String("set")) {
            QLineEdit *box = w.box(words.value(1));
            if (!box)
                return QStringLiteral("no box in: ") + step;
            Window::retype(box, words.mid(2).join(u' '));
        } else if (verb == QLatin1String("append") || verb == QLatin1String("paste")) {
            // At the end of what the box holds, as a user who clicks into it.
            QLineEdit *box = w.box(words.value(1));
            if (!box)
                return QStringLiteral("no box in: ") + step;
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_End);
            if (verb == QLatin1String("append"))
                typeText(box, words.mid(2).join(u' '));
            else
                pasteText(box, words.mid(2).join(u' '));
        } else if (verb == QLatin1String("category")) {
            Window::choose(w.cmbSet, words.value(1));
        } else if (verb == QLatin1String("undo") || verb == QLatin1String("redo") || verb == QLatin1String("redoy")) {
            // The keys go where the focus is, as a player presses them, in
            // the window that the closed question box gives the activation
            // back to (the offscreen platform does not give it back itself).
            if (QApplication::activeWindow() != w.form.get() && !w.showActive())
                return QStringLiteral("window not active at: ") + step;
            QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : w.form.get();
            if (verb == QLatin1String("undo"))
                QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
            else if (verb == QLatin1String("redo"))
                QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            else
                QTest::keyClick(focus, Qt::Key_Y, Qt::ControlModifier);
        } else if (verb == QLatin1String("sort")) {
            // A click on the header of a column, from 0.
            QHeaderView *header = w.lstIdol->horizontalHeader();
            const int column = words.value(1).toInt();
            const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
        } else {
            return QStringLiteral("unknown step: ") + step;
        }
    }
    return {};
}

#endif // WINDOWSCRIPT_H
