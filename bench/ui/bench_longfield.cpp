// Times the window's interactions with one huge field in the roster: an idol
// whose name has CHARS characters (default 100,000,000), read from the file.
//   click        a click on that idol until lblName and the job list show it
//   double-click a double-click on it until Modify has filled the edit panel
//   save         Save of it unchanged until the roster shows it again
//   paste        a paste of a third of a million characters into a box,
//                refused, until the hint is shown
// Each is run several times and the median printed.
//
// usage: bench_longfield [CHARS...]   (default 100000000)
// Runs on any platform plugin; QT_QPA_PLATFORM=xcb under Xvfb draws as a
// desktop does.

#include "benchwindow.h"
#include "form1.h"
#include "idollistview.h"
#include "recordset.h"
#include "sizes.h"
#include "uistep.h"

#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QModelIndex>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 9;


QPoint rowCentre(IdolListView *list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    return list->visualRect(index).center();
}

// The record files, in ASCII so that the file is as long as the field.
bool writeFiles(const QString &folder, qsizetype chars)
{
    const QByteArray stat = "가수,발라드,5,5,5,5,5\r\n가수,댄스,5,5,5,60,5\r\n";
    QByteArray idol;
    idol.reserve(chars + 64);
    idol.append(chars, 'x');
    idol.append(",\xb0\xa1\xbc\xf6,10,20,30,40,50\r\n"); // 가수 in code page 949
    idol.append("short,\xb0\xa1\xbc\xf6,11,21,31,41,51\r\n");
    QFile statFile(QDir(folder).filePath(QString::fromLatin1(statFileName)));
    QFile idolFile(QDir(folder).filePath(QString::fromLatin1(idolFileName)));
    return statFile.open(QIODevice::WriteOnly) && statFile.write(stat) == stat.size()
        && idolFile.open(QIODevice::WriteOnly) && idolFile.write(idol) == idol.size();
}

bool benchField(qsizetype chars)
{
    Bench::WindowOnFiles opened([chars](const QString &folder) { return writeFiles(folder, chars); });
    if (!opened.window())
        return false;
    Form1 &window = *opened.window();

    auto *list = window.findChild<IdolListView *>(QStringLiteral("lstIdol"));
    auto *name = window.findChild<QLabel *>(QStringLiteral("lblName"));
    auto *box = window.findChild<QLineEdit *>(QStringLiteral("txtName"));
    auto *index = window.findChild<QLineEdit *>(QStringLiteral("txtIndex"));
    auto *save = window.findChild<QPushButton *>(QStringLiteral("cmdSave"));
    auto *stat = window.findChild<QLineEdit *>(QStringLiteral("txtStat(0)"));
    auto *hint = window.findChild<QLabel *>(QStringLiteral("lblHint"));
    if (!list || !name || !box || !index || !save || !stat || !hint || window.idolTable().count() != 2
        || window.idolTable().row(1).name.size() != chars)
        return false;

    const double click = Bench::timeStep(Runs, 
        [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1)); },
        [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 0)); },
        [&] { return name->text().startsWith(u'x'); });

    const double doubleClick = Bench::timeStep(Runs, 
        [&] {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
            QTest::mouseClick(save, Qt::LeftButton);
            index->clear();
        },
        [&] {
            const QPoint p = rowCentre(list, 0);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
        },
        [&] { return index->text() == QLatin1String("1") && window.height() == window.editHeight(); });

    const double saveIdol = Bench::timeStep(Runs, 
        [&] {
            const QPoint p = rowCentre(list, 0);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
        },
        [&] { QTest::mouseClick(save, Qt::LeftButton); },
        [&] { return window.height() == window.browseHeight(); });

    QGuiApplication::clipboard()->setText(QString(333333, u'7'));
    const double paste = Bench::timeStep(Runs, 
        [&] {
            QTest::mouseClick(stat, Qt::LeftButton);
            stat->clear();
        },
        [&] { QTest::keyClick(stat, Qt::Key_V, Qt::ControlModifier); },
        [&] { return hint->isVisible(); });

    const bool whole = window.idolTable().row(1).name.size() == chars;
    std::printf("| %lld | %.2f | %.2f | %.2f | %.2f | %s |\n", static_cast<long long>(chars), click, doubleClick,
                saveIdol, paste, whole ? "yes" : "NO");
    std::fflush(stdout);
    return whole;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const std::vector<qsizetype> sizes = Bench::sizesFrom(argc, argv, {100000000});

    std::printf("Median of %d runs, in ms, on the %s platform.\n\n", Runs, qPrintable(QApplication::platformName()));
    std::printf("| characters in the name | click | double-click (Modify) | save unchanged | refused paste | "
                "name kept whole |\n");
    std::printf("| ---: | ---: | ---: | ---: | ---: | --- |\n");
    for (qsizetype chars : sizes) {
        if (!benchField(chars)) {
            std::fprintf(stderr, "bench_longfield: could not set up or keep a name of %lld characters\n",
                         static_cast<long long>(chars));
            return 1;
        }
    }
    return 0;
}
