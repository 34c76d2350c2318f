// The refusal hint on its own: where it lies for bands and texts of every
// kind, so that a text longer than its band still shows whole in the window.

#include "fieldhint.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <cstdlib>

class TestFieldHint : public QObject
{
    Q_OBJECT

private slots:
    void staysInsideTheWindow_data();
    void staysInsideTheWindow();
};

void TestFieldHint::staysInsideTheWindow_data()
{
    QTest::addColumn<QRect>("band");
    QTest::addColumn<int>("words");

    QTest::newRow("a short hint in a band in the middle") << QRect(10, 80, 280, 30) << 2;
    QTest::newRow("a short hint in a band at the bottom") << QRect(10, 219, 280, 20) << 2;
    QTest::newRow("a long hint in a narrow band in the middle") << QRect(10, 100, 80, 15) << 14;
    QTest::newRow("a long hint in a narrow band at the bottom") << QRect(10, 220, 80, 15) << 14;
    QTest::newRow("a long hint in a band at the very bottom") << QRect(10, 239, 80, 1) << 14;
}

// Centred in its band where it fits; otherwise moved up as far as needed,
// never below the window's lower edge nor above its top.
void TestFieldHint::staysInsideTheWindow()
{
    QFETCH(QRect, band);
    QFETCH(int, words);

    QWidget window;
    window.resize(300, 240);
    FieldHint hint(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString text = QStringList(words, QStringLiteral("쉼표는")).join(u' ');
    hint.showHint(text, band);

    QVERIFY(hint.isVisible());
    const QRect shown = hint.geometry();
    const int height = hint.heightForWidth(band.width());
    QCOMPARE(shown.height(), height);
    QCOMPARE(shown.left(), band.left());
    QCOMPARE(shown.width(), band.width());
    QVERIFY2(height <= window.height(), "the window is too small for the case");
    QVERIFY2(window.rect().contains(shown),
             qPrintable(QStringLiteral("the hint lies at %1,%2 %3x%4 in a window of 300x240")
                            .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
    if (height <= band.height())
        QVERIFY(std::abs((shown.top() - band.top()) - (band.bottom() - shown.bottom())) <= 1);
}

QTEST_MAIN(TestFieldHint)
#include "tst_fieldhint.moc"
