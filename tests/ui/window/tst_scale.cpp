// The window on a scaled screen (QT_SCALE_FACTOR, Xft.dpi, a Windows display
// at 125 % to 200 %) is the unscaled window at that scale: the same font and
// layout in logical pixels, the client size scaled, and every box keeps the
// four sides of its border in the device pixels the screen shows.
//
// The scale is fixed when the application starts, so each scale runs in a
// process of its own: this test starts itself once per scale, as the checks
// at one scale, and compares what each finds with the unscaled run.

#include "form1.h"
#include "recordset.h"
#include "session.h"
#include "testfiles.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QList>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QPushButton>
#include <QRect>
#include <QRgb>
#include <QScopeGuard>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>

namespace {

const char checksAtScale[] = "STARLOOM_CHECKS_AT_SCALE";

// The fonts the text fit is tried with: the toolkit's own default, the fonts
// Korean desktops set and a Latin font whose Hangul comes from a fallback.
struct DesktopFont
{
    QString family;
    int points;
};

QList<DesktopFont> desktopFonts()
{
    const QString toolkit = QApplication::font().family();
    return {{toolkit, 9},
            {toolkit, 11},
            {QStringLiteral("Noto Sans CJK KR"), 9},
            {QStringLiteral("Noto Sans CJK KR"), 11},
            {QStringLiteral("Noto Sans CJK KR"), 14},
            {QStringLiteral("NanumGothic"), 9},
            {QStringLiteral("NanumGothic"), 11},
            {QStringLiteral("DejaVu Sans"), 9}};
}

// A window on an empty folder with a job file, so that the start has
// nothing to warn of.
struct OpenWindow
{
    explicit OpenWindow(const QString &folder)
        : records(std::make_unique<RecordSet>(folder)), session(std::make_unique<Session>(*records)),
          form(std::make_unique<Form1>(*session))
    {
        form->show();
        exposed = QTest::qWaitForWindowExposed(form.get());
    }

    std::unique_ptr<RecordSet> records;
    std::unique_ptr<Session> session;
    std::unique_ptr<Form1> form;
    bool exposed = false;
};

// Whether a pixel is drawn as a line on the window's background: a border
// is far darker (or, on a dark palette, lighter) than the background.
bool isLine(QRgb pixel, QRgb background)
{
    return std::abs(qGray(pixel) - qGray(background)) >= 40;
}

enum class Side { Left, Top, Right, Bottom };

const char *sideName(Side side)
{
    switch (side) {
    case Side::Left:
        return "left";
    case Side::Top:
        return "top";
    case Side::Right:
        return "right";
    case Side::Bottom:
        break;
    }
    return "bottom";
}

// Whether one side of a box has a line of device pixels along it: near the
// box's edge, a row or column whose pixels are a line along the middle of
// the side (rounded corners left out).
bool hasSide(const QImage &window, const QRectF &box, Side side, QRgb background)
{
    const bool vertical = side == Side::Left || side == Side::Right;
    const qreal from = vertical ? box.top() : box.left();
    const qreal to = vertical ? box.bottom() : box.right();
    const int first = int(std::ceil(from + (to - from) * 0.2));
    const int last = int(std::floor(to - (to - from) * 0.2));
    const qreal edge = side == Side::Left ? box.left()
        : side == Side::Top              ? box.top()
        : side == Side::Right            ? box.right() - 1
                                         : box.bottom() - 1;
    // A side drawn inside the box, within two device pixels of its edge.
    const int inward = side == Side::Left || side == Side::Top ? 1 : -1;
    const int start = int(std::floor(edge));
    for (int step = -1; step <= 3; ++step) {
        const int line = start + inward * step;
        bool whole = first <= last;
        for (int along = first; whole && along <= last; ++along) {
            const QPoint p = vertical ? QPoint(line, along) : QPoint(along, line);
            whole = window.rect().contains(p) && isLine(window.pixel(p), background);
        }
        if (whole)
            return true;
    }
    return false;
}

} // namespace

// The checks at one scale, run in the process that has it.
class ChecksAtScale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void clientSizes_data();
    void clientSizes();
    void boxesKeepFourSides_data();
    void boxesKeepFourSides();
    void rosterFrameAsTheStyleDrawsIt();
    void layoutAsUnscaled();

private:
    QTemporaryDir m_dir;
};

void ChecksAtScale::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("stat.ini")), QByteArray()));
}

void ChecksAtScale::clientSizes_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("browse mode") << false;
    QTest::newRow("edit mode") << true;
}

// With the toolkit's default font the client has the same size in logical
// pixels at every scale (497x197 and 497x307 with Qt's own default font),
// told in a line the unscaled run's must equal, and as many device pixels
// as the scale makes of them, within a pixel; both modes are one width.
void ChecksAtScale::clientSizes()
{
    QFETCH(bool, edit);
    OpenWindow w(m_dir.path());
    QVERIFY(w.exposed);
    const qreal scale = w.form->devicePixelRatioF();
    const QSize browseDevice = w.form->grab().size();
    if (edit)
        QTest::mouseClick(w.form->findChild<QPushButton *>(QStringLiteral("cmdAdd")), Qt::LeftButton);
    const QSize logical = w.form->size();
    QCOMPARE(logical.height(), edit ? w.form->editHeight() : w.form->browseHeight());
    const QSize device = w.form->grab().size();
    std::printf("layout: %s mode, %s: %dx%d\n", edit ? "edit" : "browse", qPrintable(QApplication::font().family()),
                logical.width(), logical.height());
    std::fflush(stdout);
    qInfo("scale %g, %s: %dx%d logical, %dx%d device", scale, edit ? "edit" : "browse", logical.width(),
          logical.height(), device.width(), device.height());
    QVERIFY2(std::abs(device.width() - logical.width() * scale) <= 1
                 && std::abs(device.height() - logical.height() * scale) <= 1,
             qPrintable(QStringLiteral("%1x%2 device pixels").arg(device.width()).arg(device.height())));
    QCOMPARE(device.width(), browseDevice.width());
}

void ChecksAtScale::boxesKeepFourSides_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("box");
    QStringList upper = {QStringLiteral("lblName"), QStringLiteral("lstIdol"), QStringLiteral("cmbIndex"),
                         QStringLiteral("cmdAdd")};
    for (int k = 0; k < 5; ++k)
        upper << QStringLiteral("lblStat(%1)").arg(k);
    QStringList panel = {QStringLiteral("Shape1"), QStringLiteral("txtName"), QStringLiteral("cmbSet"),
                         QStringLiteral("cmdSave")};
    for (int k = 0; k < 5; ++k)
        panel << QStringLiteral("txtStat(%1)").arg(k);
    // Qt's default font keeps the layout at 15 twips a pixel; the others
    // grow it, and the controls' edges then fall between device pixels.
    const DesktopFont fonts[] = {{QApplication::font().family(), QApplication::font().pointSize()},
                                 {QStringLiteral("Noto Sans CJK KR"), 9},
                                 {QStringLiteral("Noto Sans CJK KR"), 11}};
    for (const DesktopFont &font : fonts) {
        const QByteArray name = QStringLiteral("%1 %2 pt").arg(font.family).arg(font.points).toUtf8();
        for (const QString &box : upper)
            QTest::addRow("%s, browse mode, %s", name.constData(), qPrintable(box))
                << font.family << font.points << false << box;
        for (const QString &box : upper + panel)
            QTest::addRow("%s, edit mode, %s", name.constData(), qPrintable(box))
                << font.family << font.points << true << box;
    }
}

// The window is drawn as the screen shows it, in device pixels, and each
// bordered box has a line on each of its four sides.
void ChecksAtScale::boxesKeepFourSides()
{
    QFETCH(QString, family);
    QFETCH(int, points);
    QFETCH(bool, edit);
    QFETCH(QString, box);
    QVERIFY2(family == QApplication::font().family() || QFontDatabase::hasFamily(family),
             qPrintable(family + QStringLiteral(" is not installed (fonts-noto-cjk)")));
    const QFont unscaled = QApplication::font();
    QFont desktop = unscaled;
    desktop.setFamily(family);
    desktop.setPointSize(points);
    QApplication::setFont(desktop);
    const auto restore = qScopeGuard([&unscaled] { QApplication::setFont(unscaled); });
    OpenWindow w(m_dir.path());
    QVERIFY(w.exposed);
    if (edit)
        QTest::mouseClick(w.form->findChild<QPushButton *>(QStringLiteral("cmdAdd")), Qt::LeftButton);
    auto *control = w.form->findChild<QWidget *>(box, Qt::FindDirectChildrenOnly);
    QVERIFY(control);
    QVERIFY(control->isVisible());
    const QImage window = w.form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = window.devicePixelRatio();
    const QRect place = control->geometry();
    const QRectF device(place.x() * scale, place.y() * scale, place.width() * scale, place.height() * scale);
    const QRgb background = w.form->palette().color(QPalette::Window).rgb();
    for (Side side : {Side::Left, Side::Top, Side::Right, Side::Bottom}) {
        QVERIFY2(hasSide(window, device, side, background),
                 qPrintable(QStringLiteral("%1 at scale %2 has no %3 side (device %4,%5 %6x%7)")
                                .arg(box)
                                .arg(scale)
                                .arg(QLatin1String(sideName(side)))
                                .arg(device.x())
                                .arg(device.y())
                                .arg(device.width())
                                .arg(device.height())));
    }
}

// The roster's frame, drawn so that it keeps its sides, has the colour and
// the place of the frame the style draws for any list.
void ChecksAtScale::rosterFrameAsTheStyleDrawsIt()
{
    // Where the style's own frame keeps all its sides.
    if (qApp->devicePixelRatio() != 1)
        QSKIP("compared on a screen of one device pixel a logical pixel");
    OpenWindow w(m_dir.path());
    QVERIFY(w.exposed);
    auto *lstIdol = w.form->findChild<QTableView *>(QStringLiteral("lstIdol"));
    QVERIFY(lstIdol);
    QTableView plain;
    plain.resize(lstIdol->size());
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    const QImage roster = lstIdol->grab().toImage();
    const QImage list = plain.grab().toImage();
    QCOMPARE(roster.size(), list.size());
    const int x = roster.width() / 2;
    const int y = roster.height() - 1;
    QCOMPARE(roster.pixelColor(x, y), list.pixelColor(x, y));
    QCOMPARE(roster.pixelColor(0, y / 2), list.pixelColor(0, y / 2));
}

// The font size and the client width the layout takes for each desktop
// font, one line each, which the unscaled run's lines must equal.
void ChecksAtScale::layoutAsUnscaled()
{
    for (const DesktopFont &desktop : desktopFonts()) {
        QVERIFY2(desktop.family == QApplication::font().family() || QFontDatabase::hasFamily(desktop.family),
                 qPrintable(desktop.family
                            + QStringLiteral(" is not installed (fonts-noto-cjk, fonts-nanum, fonts-dejavu-core)")));
        QFont font = QApplication::font();
        font.setFamily(desktop.family);
        font.setPointSize(desktop.points);
        const Form1::LayoutFit fit = Form1::layoutFit(font);
        std::printf("layout: %s %d pt: font %d px, client width %d\n", qPrintable(desktop.family), desktop.points,
                    QFontInfo(fit.font).pixelSize(), fit.clientWidth);
    }
    std::fflush(stdout);
}

// Runs the checks at each scale in a process of its own.
class TestScale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowAtEachScale_data();
    void windowAtEachScale();

private:
    // Runs the checks at a scale; their output, and whether all passed.
    static bool runAt(const QString &scale, QString *output);
    static QStringList layoutLines(const QString &output);

    QStringList m_unscaledLayout;
};

bool TestScale::runAt(const QString &scale, QString *output)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(checksAtScale), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    const bool ended = child.waitForFinished(120000);
    *output = QString::fromUtf8(child.readAll());
    return ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

QStringList TestScale::layoutLines(const QString &output)
{
    QStringList lines;
    for (const QString &line : output.split(u'\n')) {
        if (line.startsWith(QLatin1String("layout: ")))
            lines << line;
    }
    return lines;
}

void TestScale::initTestCase()
{
    QString output;
    QVERIFY2(runAt(QStringLiteral("1"), &output), qPrintable(output));
    m_unscaledLayout = layoutLines(output);
    QVERIFY2(!m_unscaledLayout.isEmpty(), qPrintable(output));
#ifndef Q_OS_WIN
    // Qt's own default font keeps the layout at 15 twips a pixel; Windows
    // has other default fonts.
    const QString family = QApplication::font().family();
    QVERIFY2(m_unscaledLayout.contains(QStringLiteral("layout: browse mode, %1: 497x197").arg(family))
                 && m_unscaledLayout.contains(QStringLiteral("layout: edit mode, %1: 497x307").arg(family)),
             qPrintable(m_unscaledLayout.join(u'\n')));
#endif
}

void TestScale::windowAtEachScale_data()
{
    QTest::addColumn<QString>("scale");
    for (const char *scale : {"1", "1.25", "1.5", "1.75", "2"})
        QTest::newRow(scale) << QString::fromLatin1(scale);
}

void TestScale::windowAtEachScale()
{
    QFETCH(QString, scale);
    QString output;
    const bool passed = runAt(scale, &output);
    QVERIFY2(passed, qPrintable(QStringLiteral("the checks at scale %1 failed:\n%2").arg(scale, output)));
    QCOMPARE(layoutLines(output), m_unscaledLayout);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    if (qEnvironmentVariableIsSet(checksAtScale)) {
        ChecksAtScale checks;
        return QTest::qExec(&checks, argc, argv);
    }
    TestScale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scale.moc"
