// The results are readable in the desktop's theme, read through Qt's gtk3
// platform theme as a GNOME desktop gives it: under Adwaita-dark the red
// and the gray stand at least 5:1 against the window's background in the
// pixels drawn, at every scale and in each style a user may have (Qt's own
// Fusion, and the Adwaita style of adwaita-qt6, whose font is smaller);
// under the light Adwaita they are the red and the gray the results are
// specified in.
//
// GTK reads its theme when the application starts, so each theme runs in a
// process of its own; the test runs under an X server of its own
// (under_xvfb.sh), which GTK needs to start.

#include "borderedlabel.h"
#include "fittablemodel.h"
#include "testfiles.h"
#include "windowdriver.h"

#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QModelIndex>
#include <QRect>
#include <QTableView>
#include <QLibraryInfo>
#include <QObject>
#include <QPalette>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

const char checksInTheme[] = "STARLOOM_CHECKS_IN_THEME";

const QColor specifiedRed(255, 0, 0);
const QColor specifiedGray(105, 105, 105);

// The most contrasting pixel a label (or an area of a widget) draws against
// its own background, which its corners inside the border show.
qreal drawnContrast(QWidget *widget, const QRect &area = QRect())
{
    const QImage drawn =
        widget->grab(area.isValid() ? area : widget->rect()).toImage().convertToFormat(QImage::Format_RGB32);
    const int inset = int(std::ceil(2 * drawn.devicePixelRatio()));
    const QColor background = drawn.pixelColor(inset, inset);
    qreal best = 1;
    for (int y = inset; y < drawn.height() - inset; ++y) {
        for (int x = inset; x < drawn.width() - inset; ++x)
            best = std::max(best, BorderedLabel::contrast(drawn.pixelColor(x, y), background));
    }
    return best;
}

} // namespace

// The checks in one theme, run in the process that has it.
class ChecksInTheme : public QObject
{
    Q_OBJECT

private slots:
    void results();
};

void ChecksInTheme::results()
{
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes/libqgtk3.so");
    if (!QFileInfo::exists(plugin))
        QSKIP("Qt's gtk3 platform theme is not installed (qt6-gtk-platformtheme)");
    const bool dark = qgetenv(checksInTheme) == "dark";

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("stat.ini")),
                      recordBytes({QStringLiteral("가수,콘서트 투어,50,10,10,10,10")})));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("idol.ini")),
                      recordBytes({QStringLiteral("한별,가수,20,30,30,30,30")})));
    WindowDriver w(dir.path());
    QVERIFY(w.complete());
    QVERIFY(w.show());
    const QPalette palette = w.form->palette();
    const QColor background = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    qInfo("style %s, scale %.2f, font %s, window %s, text %s", qPrintable(QApplication::style()->name()),
          w.form->devicePixelRatioF(), qPrintable(w.form->font().toString()), qPrintable(background.name()),
          qPrintable(text.name()));
    const QByteArray style = qgetenv("QT_STYLE_OVERRIDE");
    if (!style.isEmpty() && QApplication::style()->name().compare(QLatin1String(style), Qt::CaseInsensitive) != 0)
        QSKIP(qPrintable(QStringLiteral("the %1 style is not installed").arg(QLatin1String(style))));
    if (dark)
        QVERIFY2(background.lightness() < text.lightness(), "the theme gave no dark palette");
    else
        QVERIFY2(background.lightness() > text.lightness(), "the theme gave no light palette");

    w.clickRow(1);
    w.chooseJob(0);
    QCOMPARE(w.cmbIndex->currentIndex(), 0);
    const QStringList texts = {QStringLiteral("-30"), QStringLiteral("(10)"), QStringLiteral("(10)"),
                               QStringLiteral("(10)"), QStringLiteral("(10)")};
    for (int k = 0; k < 5; ++k) {
        QLabel *label = w.lblStat[k];
        QCOMPARE(label->text(), texts.at(k));
        const QColor specified = k == 0 ? specifiedRed : specifiedGray;
        const QColor shown = label->palette().color(label->foregroundRole());
        const QColor behind = label->palette().color(QPalette::Window);
        const qreal inPalette = BorderedLabel::contrast(shown, behind);
        const qreal inPixels = drawnContrast(label);
        qInfo("%s: %s on %s, %.2f:1 in the palette, %.2f:1 drawn (specified %.2f:1)", qPrintable(texts.at(k)),
              qPrintable(shown.name()), qPrintable(behind.name()), inPalette, inPixels,
              BorderedLabel::contrast(specified, behind));
        if (dark) {
            QVERIFY2(inPalette >= 5, qPrintable(QStringLiteral("%1:1").arg(inPalette)));
            // The strokes' edges are mixed with the background; the
            // stroke's core is what the eye reads the text by.
            QVERIFY2(inPixels >= 5, qPrintable(QStringLiteral("%1:1 drawn").arg(inPixels)));
            // Still a red, and still a gray.
            if (k == 0)
                QVERIFY(shown.red() > shown.green() && shown.green() == shown.blue());
            else
                QVERIFY(shown.red() == shown.green() && shown.green() == shown.blue());
        } else {
            QCOMPARE(shown, specified);
        }
    }

    // The fit table draws the same results as readable, in its own cells.
    QTest::keyClick(w.cmbIndex, Qt::Key_J, Qt::ControlModifier);
    auto *fit = w.form->findChild<QWidget *>(QStringLiteral("fitWindow"));
    QVERIFY(fit && fit->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(fit));
    auto *table = fit->findChild<QTableView *>(QStringLiteral("jobsOfIdolTable"));
    QVERIFY(table);
    for (int k = 0; k < 5; ++k) {
        const QModelIndex cell = table->model()->index(0, int(FitTableModel::Column::FirstStat) + k);
        QCOMPARE(cell.data().toString(), texts.at(k));
        const qreal inPixels = drawnContrast(table->viewport(), table->visualRect(cell).adjusted(2, 2, -2, -2));
        qInfo("fit table %s: %.2f:1 drawn", qPrintable(texts.at(k)), inPixels);
        if (dark)
            QVERIFY2(inPixels >= 5, qPrintable(QStringLiteral("%1:1 drawn in the fit table").arg(inPixels)));
    }
}

// Runs the checks in each theme in a process of its own.
class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void resultsReadable_data();
    void resultsReadable();
};

void TestTheme::resultsReadable_data()
{
    QTest::addColumn<QString>("gtkTheme");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("expect");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("scale");
    const QString dark = QStringLiteral("Adwaita:dark");
    for (const QString &scale : {QStringLiteral("1"), QStringLiteral("1.25"), QStringLiteral("1.5"), QStringLiteral("2")}) {
        const QByteArray at = (QStringLiteral(", scale ") + scale).toUtf8();
        QTest::newRow("Adwaita-dark by GTK_THEME" + at) << dark << QString() << QStringLiteral("dark") << QString() << scale;
        QTest::newRow("Adwaita-dark by the GTK settings" + at)
            << QString() << QStringLiteral("gtk-application-prefer-dark-theme=1") << QStringLiteral("dark") << QString()
            << scale;
        QTest::newRow("Adwaita-dark, Fusion style" + at)
            << dark << QString() << QStringLiteral("dark") << QStringLiteral("Fusion") << scale;
        // adwaita-qt6's style, with its own dark palette and smaller font.
        QTest::newRow("Adwaita-dark, adwaita-qt6's Adwaita-Dark style" + at)
            << dark << QString() << QStringLiteral("dark") << QStringLiteral("Adwaita-Dark") << scale;
        QTest::newRow("Adwaita, light" + at)
            << QStringLiteral("Adwaita") << QString() << QStringLiteral("light") << QString() << scale;
    }
}

void TestTheme::resultsReadable()
{
    QFETCH(QString, gtkTheme);
    QFETCH(QString, settings);
    QFETCH(QString, expect);
    QFETCH(QString, style);
    QFETCH(QString, scale);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QFAIL("GTK needs an X server: run the test through under_xvfb.sh");
    QTemporaryDir config;
    QVERIFY(config.isValid());
    QVERIFY(QDir(config.path()).mkpath(QStringLiteral("gtk-3.0")));
    QVERIFY(writeFile(config.filePath(QStringLiteral("gtk-3.0/settings.ini")),
                      QStringLiteral("[Settings]\n%1\n").arg(settings).toUtf8()));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(checksInTheme), expect);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.remove(QStringLiteral("GTK_THEME"));
    environment.remove(QStringLiteral("QT_STYLE_OVERRIDE"));
    if (!style.isEmpty())
        environment.insert(QStringLiteral("QT_STYLE_OVERRIDE"), style);
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    if (!gtkTheme.isEmpty())
        environment.insert(QStringLiteral("GTK_THEME"), gtkTheme);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    qInfo("%s", qPrintable(output));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    if (output.contains(QLatin1String("SKIP   : "))) {
        const qsizetype at = output.indexOf(QLatin1String("SKIP   : "));
        QSKIP(qPrintable(output.mid(at, output.indexOf(u'\n', at) - at)));
    }
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    if (qEnvironmentVariableIsSet(checksInTheme)) {
        ChecksInTheme checks;
        return QTest::qExec(&checks, argc, argv);
    }
    TestTheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_theme.moc"
