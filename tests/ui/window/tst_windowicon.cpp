// The icon built into the program is the picture in src/ui/window/icons/icon.png,
// pixel for pixel, as an icon that Qt's own PNG reader made of it shows.

#include "windowicon.h"

#include <QChar>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QTest>

class TestWindowIcon : public QObject
{
    Q_OBJECT

private slots:
    void pixelsAreThePicture();
};

void TestWindowIcon::pixelsAreThePicture()
{
    const QIcon fromFile(QStringLiteral(STARLOOM_ICON_PNG));
    QVERIFY(!fromFile.isNull());
    const QImage picture = fromFile.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32);
    const QIcon icon = WindowIcon::make();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), fromFile.availableSizes());
    const QImage built = icon.pixmap(picture.size()).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(built.size(), picture.size());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Fully transparent pixels have no colour to compare.
            const QRgb want = picture.pixel(x, y);
            const QRgb got = built.pixel(x, y);
            if (qAlpha(want) == 0 && qAlpha(got) == 0)
                continue;
            if (got != want)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2): %3, not %4")
                                     .arg(x).arg(y).arg(got, 8, 16, QChar(u'0')).arg(want, 8, 16, QChar(u'0'))));
        }
    }
}

QTEST_MAIN(TestWindowIcon)
#include "tst_windowicon.moc"
