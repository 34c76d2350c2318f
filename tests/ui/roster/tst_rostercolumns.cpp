// The roster's seven columns fit its list at every desktop font the window
// fits itself to: no horizontal scroll bar, with a short roster and with one
// long enough for the vertical bar, and every header's text whole. Run on
// Linux's fonts and, in the Windows build, under Windows (or Wine) with the
// system's own fonts and style.

#include "testfiles.h"
#include "windowdriver.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QRect>
#include <QScrollBar>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>
#include <memory>

class TestRosterColumns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void columnsFitTheList_data();
    void columnsFitTheList();
    void aDraggedWidthComesBack();

private:
    QFont m_desktopFont;
};

void TestRosterColumns::initTestCase()
{
    m_desktopFont = QApplication::font();
}

void TestRosterColumns::cleanup()
{
    QApplication::setFont(m_desktopFont);
}

// The fonts Korean desktops set (Noto Sans CJK KR on Linux, NanumGothic,
// which also stands in for 맑은 고딕 under Wine) and a Latin font whose
// Hangul comes from a fallback, at 9 to 14 pt; and rosters of a few rows
// and of more than the list shows.
void TestRosterColumns::columnsFitTheList_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("rows");
    for (const char *family : {"NanumGothic", "DejaVu Sans", "Noto Sans CJK KR"}) {
        for (int points = 9; points <= 14; ++points) {
            for (int rows : {3, 40})
                QTest::addRow("%s %d pt, %d rows", family, points, rows) << QString::fromLatin1(family) << points << rows;
        }
    }
}

void TestRosterColumns::columnsFitTheList()
{
    QFETCH(QString, family);
    QFETCH(int, points);
    QFETCH(int, rows);
    QVERIFY2(QFontDatabase::hasFamily(family),
             qPrintable(family + QStringLiteral(" is not installed (fonts-nanum, fonts-dejavu-core, fonts-noto-cjk)")));
    QFont desktop = m_desktopFont;
    desktop.setFamily(family);
    desktop.setPointSize(points);
    QApplication::setFont(desktop);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList idols;
    for (int i = 1; i <= rows; ++i)
        idols << QStringLiteral("아이돌%1,가수,%1,100,99,88,77").arg(i);
    QVERIFY(writeRecordFiles(dir.path(), recordBytes({QStringLiteral("가수,콘서트 투어,1,2,3,4,5")}), recordBytes(idols)));
    WindowDriver w(dir.path());
    QVERIFY(w.show());
    QTableView *lstIdol = w.lstIdol;
    QVERIFY(lstIdol);
    QCOMPARE(lstIdol->model()->rowCount(), rows);
    QHeaderView *header = lstIdol->horizontalHeader();
    const QString where = QStringLiteral("%1 %2 pt (%3 px), client %4 px, list %5 px, viewport %6 px, columns")
                              .arg(family)
                              .arg(points)
                              .arg(QFontInfo(lstIdol->font()).pixelSize())
                              .arg(w.form->clientWidth())
                              .arg(lstIdol->width())
                              .arg(lstIdol->viewport()->width());
    QStringList widths;
    for (int section = 0; section < header->count(); ++section)
        widths << QString::number(header->sectionSize(section));
    const QString described = where + u' ' + widths.join(u'+') + QStringLiteral(" = ") + QString::number(header->length());

    // The vertical bar, when the rows need it, is in place before the
    // columns are judged.
    const bool tall = rows * lstIdol->verticalHeader()->defaultSectionSize() > lstIdol->viewport()->height();
    QTRY_COMPARE(lstIdol->verticalScrollBar()->isVisible(), tall);
    QVERIFY2(header->length() <= lstIdol->viewport()->width(), qPrintable(described));
    QVERIFY2(!lstIdol->horizontalScrollBar()->isVisible(), qPrintable(described));
    QCOMPARE(lstIdol->horizontalScrollBar()->maximum(), 0);

    // Each header's text whole: the section is at least as wide as the
    // style asks for that text, unshortened.
    for (int section = 0; section < header->count(); ++section) {
        QStyleOptionHeader option;
        option.initFrom(header);
        option.section = section;
        option.text = lstIdol->model()->headerData(section, Qt::Horizontal).toString();
        option.fontMetrics = header->fontMetrics();
        const int needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
        QVERIFY2(header->sectionSize(section) >= needed,
                 qPrintable(QStringLiteral("\"%1\" needs %2 px: %3").arg(option.text).arg(needed).arg(described)));
    }
}

// A width the user gives the name column is the one it takes back when the
// list has room again, after it gave some up to a narrower viewport.
void TestRosterColumns::aDraggedWidthComesBack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeRecordFiles(dir.path(), QByteArray(), recordBytes({QStringLiteral("한별,가수,1,2,3,4,5")})));
    WindowDriver w(dir.path());
    QVERIFY(w.show());
    QTableView *lstIdol = w.lstIdol;
    QVERIFY(lstIdol);
    QHeaderView *header = lstIdol->horizontalHeader();
    const QRect place = lstIdol->geometry();

    const int dragged = header->sectionSize(0) + 20;
    header->resizeSection(0, dragged);
    // Narrower than the columns: the name and category columns give up the
    // difference, and no horizontal bar comes.
    lstIdol->resize(place.width() - 60, place.height());
    QTRY_VERIFY(header->length() <= lstIdol->viewport()->width());
    QVERIFY(header->sectionSize(0) < dragged);
    QTRY_VERIFY(!lstIdol->horizontalScrollBar()->isVisible());
    // Wide again, and wider: the dragged width, no more.
    lstIdol->resize(place.width() + 60, place.height());
    QTRY_COMPARE(header->sectionSize(0), dragged);
    lstIdol->setGeometry(place);
}

QTEST_MAIN(TestRosterColumns)
#include "tst_rostercolumns.moc"
