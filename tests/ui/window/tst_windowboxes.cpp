// The window's boxes on a real X server with a real window manager
// (Openbox, started by under_xvfb.sh --wm): the window manager places the
// window, and each box opens modal to it, centred over it where the window
// manager put it, and with the keyboard focus, which the window manager
// gives it.

#include "testfiles.h"
#include "windowdriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <QRect>
#include <QScopeGuard>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

class TestWindowBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void boxOverTheWindow_data();
    void boxOverTheWindow();
};

void TestWindowBoxes::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server and a window manager: run through under_xvfb.sh --wm with QT_QPA_PLATFORM=xcb");
}

void TestWindowBoxes::boxOverTheWindow_data()
{
    QTest::addColumn<bool>("jobFile");
    QTest::newRow("the start's warning without stat.ini") << false;
    QTest::newRow("the question of Delete") << true;
}

void TestWindowBoxes::boxOverTheWindow()
{
    QFETCH(bool, jobFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (jobFile)
        QVERIFY(writeFile(dir.filePath(QStringLiteral("stat.ini")), QByteArray()));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("idol.ini")),
                      recordBytes({QStringLiteral("한별,가수,20,30,30,30,30")})));
    WindowDriver w(dir.path());
    QVERIFY(w.complete());

    // The box runs its own event loop: it is checked and answered from
    // there, and the test waits for that.
    bool checked = false;
    bool passed = false;
    QString found;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || checked)
            return;
        checked = true;
        watch.stop();
        QTimer::singleShot(0, box, [&, box] {
            const auto answer = qScopeGuard([box] {
                if (QAbstractButton *escape = box->escapeButton())
                    escape->click();
                else
                    box->reject();
            });
            const QRect window = w.form->frameGeometry();
            const auto centred = [&] {
                return (box->frameGeometry().center() - w.form->frameGeometry().center()).manhattanLength() <= 12;
            };
            const bool active = QTest::qWaitFor([box] {
                return box->isActiveWindow() && QApplication::focusWidget()
                    && box->isAncestorOf(QApplication::focusWidget());
            });
            const bool over = QTest::qWaitFor(centred);
            const QRect frame = box->frameGeometry();
            found = QStringLiteral("box at %1,%2 %3x%4 over the window at %5,%6 %7x%8: parent %9, transient %10, "
                                   "modal %11, focus %12, window active %13, centred %14")
                        .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                        .arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())
                        .arg(box->parentWidget() == w.form.get())
                        .arg(box->windowHandle() && box->windowHandle()->transientParent() == w.form->windowHandle())
                        .arg(box->windowModality() != Qt::NonModal)
                        .arg(active)
                        .arg(w.form->isActiveWindow())
                        .arg(over);
            passed = box->parentWidget() == w.form.get() && box->windowHandle()
                && box->windowHandle()->transientParent() == w.form->windowHandle()
                && box->windowModality() != Qt::NonModal && active && !w.form->isActiveWindow() && over;
        });
    });
    watch.start();

    // Shown as main() shows it, for the window manager to place.
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    if (jobFile) {
        // Delete from the menu, once the window has the focus.
        QTRY_VERIFY(w.form->isActiveWindow());
        w.clickRow(1);
        for (QAction *action : w.mnuMain->actions()) {
            if (action->objectName() == QLatin1String("mnuDel"))
                action->trigger();
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(checked, 10000);
    QTRY_VERIFY(!found.isEmpty());
    qInfo("%s", qPrintable(found));
    QVERIFY2(passed, qPrintable(found));
}

QTEST_MAIN(TestWindowBoxes)
#include "tst_windowboxes.moc"
