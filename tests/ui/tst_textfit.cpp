// The window's texts fit their controls whatever font size the desktop asks
// for: each text is rendered offscreen and its ink must stay inside its
// control's inner edge, clear of any border.

#include "form1.h"
#include "recordset.h"
#include "testfiles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Room around a control while its text is rendered, so that text wider or
// taller than the control is drawn whole instead of clipped.
constexpr int room = 60;

// The bounding box of the pixels that differ between two pictures of one
// size, in logical pixels; empty when they are the same.
QRect difference(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (lineA[x] != lineB[x])
                box |= QRect(x, y, 1, 1);
        }
    }
    const qreal ratio = a.devicePixelRatio();
    return QRectF(box.x() / ratio, box.y() / ratio, box.width() / ratio, box.height() / ratio).toAlignedRect();
}

QImage picture(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// How a control grows to make room for its text: on every side for a centred
// text, to the right and in height only for a text that starts at the left.
const QMargins aroundCentre(room, room, room, room);
const QMargins rightOfStart(0, room, 2 * room, room);

// The ink of a control's text where the control draws it, in the control's
// own coordinates: the control is rendered with room around its text, once
// with the text and once after clear() took it away.
QRect textInk(QWidget *control, const QMargins &growth, const std::function<void()> &clear,
              const std::function<void()> &restore)
{
    const QRect place = control->geometry();
    control->setGeometry(place.marginsAdded(growth));
    const QImage withText = picture(control);
    clear();
    const QImage without = picture(control);
    restore();
    control->setGeometry(place);
    return difference(withText, without).translated(-growth.left(), -growth.top());
}

QRect buttonInside(QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

QRect comboInside(QComboBox *combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
}

QRect lineEditInside(QLineEdit *box)
{
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    return box->rect().adjusted(frame, frame, -frame, -frame);
}

QString describe(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestTextFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void textStaysInsideItsControl_data();
    void textStaysInsideItsControl();
    void oneFontForEveryDesktopSize_data();
    void oneFontForEveryDesktopSize();

private:
    void openWindow(const QString &family, int points);
    template <typename W>
    W *child(const QString &name) const
    {
        return m_form->findChild<W *>(name, Qt::FindDirectChildrenOnly);
    }
    void checkInk(QWidget *control, const QRect &inside, const QString &text, const std::function<void()> &clear,
                  const std::function<void()> &restore, const QMargins &growth = aroundCentre);

    QFont m_desktopFont;
    QTemporaryDir m_dir;
    std::unique_ptr<RecordSet> m_records;
    std::unique_ptr<Form1> m_form;
};

void TestTextFit::initTestCase()
{
    m_desktopFont = QApplication::font();
    QVERIFY(m_dir.isValid());
    // A job file, so that the start has nothing to warn of.
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("stat.ini")), QByteArray()));
}

void TestTextFit::cleanup()
{
    m_form.reset();
    m_records.reset();
    QApplication::setFont(m_desktopFont);
}

// The desktop's own family, and a Korean one where it is installed, at the
// sizes desktops commonly ask for (GNOME's default is 11 pt).
void TestTextFit::textStaysInsideItsControl_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    QStringList families = {QApplication::font().family()};
    if (QFontDatabase::hasFamily(QStringLiteral("NanumGothic")))
        families << QStringLiteral("NanumGothic");
    for (const QString &family : families) {
        for (int points : {9, 10, 11, 14})
            QTest::addRow("%s %d pt", qPrintable(family), points) << family << points;
    }
}

void TestTextFit::openWindow(const QString &family, int points)
{
    QFont desktop = m_desktopFont;
    desktop.setFamily(family);
    desktop.setPointSize(points);
    QApplication::setFont(desktop);
    m_records = std::make_unique<RecordSet>(m_dir.path());
    m_form = std::make_unique<Form1>(*m_records);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestTextFit::checkInk(QWidget *control, const QRect &inside, const QString &text,
                           const std::function<void()> &clear, const std::function<void()> &restore,
                           const QMargins &growth)
{
    const QRect ink = textInk(control, growth, clear, restore);
    QVERIFY2(!ink.isEmpty(), qPrintable(QStringLiteral("%1 draws no ink for \"%2\"").arg(control->objectName(), text)));
    QVERIFY2(inside.contains(ink),
             qPrintable(QStringLiteral("%1: the ink of \"%2\" at %3 crosses the inside %4 (font %5 px)")
                            .arg(control->objectName(), text, describe(ink), describe(inside))
                            .arg(QFontInfo(control->font()).pixelSize())));
}

void TestTextFit::textStaysInsideItsControl()
{
    QFETCH(QString, family);
    QFETCH(int, points);
    openWindow(family, points);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_form->size(), QSize(497, Form1::browseHeight()));

    // Captions have no border: their ink stays within their rectangle.
    for (int i = 0; i < 11; ++i) {
        auto *caption = child<QLabel>(QStringLiteral("lbl(%1)").arg(i));
        QVERIFY(caption);
        const QString text = caption->text();
        checkInk(caption, caption->rect(), text, [caption] { caption->clear(); }, [caption, text] { caption->setText(text); });
        if (QTest::currentTestFailed())
            return;
    }

    // Bordered labels: inside their one-pixel border, with the texts they
    // show, a name and both kinds of result.
    const struct
    {
        const char *label;
        QString text;
    } bordered[] = {
        {"lblName", QStringLiteral("한별")},
        {"lblName", QStringLiteral("똠방각하 Agjy")},
        {"lblStat(0)", QStringLiteral("(100)")},
        {"lblStat(1)", QStringLiteral("-88")},
        {"lblStat(4)", QStringLiteral("(-100)")},
    };
    for (const auto &entry : bordered) {
        auto *label = child<QLabel>(QLatin1String(entry.label));
        QVERIFY(label);
        const QString text = entry.text;
        label->setText(text);
        checkInk(label, label->rect().adjusted(1, 1, -1, -1), text, [label] { label->clear(); },
                 [label, text] { label->setText(text); });
        if (QTest::currentTestFailed())
            return;
    }

    for (const char *name : {"cmdAdd", "cmdSave"}) {
        auto *button = child<QPushButton>(QLatin1String(name));
        QVERIFY(button);
        const QString text = button->text();
        checkInk(button, buttonInside(button), text, [button] { button->setText(QString()); },
                 [button, text] { button->setText(text); });
        if (QTest::currentTestFailed())
            return;
    }

    // The job list's current title, and the category list's.
    auto *cmbIndex = child<QComboBox>(QStringLiteral("cmbIndex"));
    QVERIFY(cmbIndex);
    cmbIndex->setModel(new QStringListModel({QStringLiteral("콘서트 투어"), QStringLiteral("드라마 주연")}, cmbIndex));
    for (auto *combo : {cmbIndex, child<QComboBox>(QStringLiteral("cmbSet"))}) {
        QVERIFY(combo);
        combo->setCurrentIndex(0);
        checkInk(combo, comboInside(combo), combo->currentText(), [combo] { combo->setCurrentIndex(-1); },
                 [combo] { combo->setCurrentIndex(0); }, rightOfStart);
        if (QTest::currentTestFailed())
            return;
    }

    // The edit boxes, with a name and a stat in them.
    const struct
    {
        const char *box;
        QString text;
    } boxes[] = {
        {"txtName", QStringLiteral("한별 Agjy")},
        {"txtStat(2)", QStringLiteral("100")},
    };
    for (const auto &entry : boxes) {
        auto *box = child<QLineEdit>(QLatin1String(entry.box));
        QVERIFY(box);
        const QString text = entry.text;
        box->setText(text);
        checkInk(box, lineEditInside(box), text, [box] { box->clear(); }, [box, text] { box->setText(text); });
        if (QTest::currentTestFailed())
            return;
    }

    // Each section of the roster's header, made wide enough for its text to
    // be drawn whole; its ink stays left of the section's divider and above
    // the header's bottom line.
    auto *lstIdol = child<QTableView>(QStringLiteral("lstIdol"));
    QVERIFY(lstIdol);
    QHeaderView *header = lstIdol->horizontalHeader();
    QAbstractItemModel *model = lstIdol->model();
    const QRect listPlace = lstIdol->geometry();
    lstIdol->resize(listPlace.width() + 2 * room * header->count(), listPlace.height());
    for (int section = 0; section < header->count(); ++section) {
        const QString text = model->headerData(section, Qt::Horizontal).toString();
        const int width = header->sectionSize(section);
        const int left = header->sectionViewportPosition(section);
        header->resizeSection(section, width + 2 * room);
        const QImage withText = picture(header);
        model->setHeaderData(section, Qt::Horizontal, QString());
        const QImage without = picture(header);
        model->setHeaderData(section, Qt::Horizontal, text);
        header->resizeSection(section, width);
        const QRect ink = difference(withText, without);
        const QRect inside(left, 0, width - 1, header->height() - 1);
        QVERIFY2(!ink.isEmpty(), qPrintable(text));
        QVERIFY2(inside.contains(ink), qPrintable(QStringLiteral("header \"%1\": the ink at %2 crosses the inside %3")
                                                      .arg(text, describe(ink), describe(inside))));
    }
    lstIdol->setGeometry(listPlace);
}

void TestTextFit::oneFontForEveryDesktopSize_data()
{
    textStaysInsideItsControl_data();
}

// The window sets its text in the desktop's family at one size, the same at
// every desktop size, and its lists, their pop-ups and its menu use it too.
void TestTextFit::oneFontForEveryDesktopSize()
{
    QFETCH(QString, family);
    QFETCH(int, points);
    QFont reference = m_desktopFont;
    reference.setFamily(family);
    reference.setPointSize(9);
    const QFont expected = Form1::layoutFont(reference);
    QCOMPARE(expected.family(), family);
    QVERIFY(expected.pixelSize() >= 6);

    openWindow(family, points);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_form->font(), expected);
    auto *lstIdol = child<QTableView>(QStringLiteral("lstIdol"));
    auto *mnuMain = m_form->findChild<QMenu *>(QStringLiteral("mnuMain"));
    QVERIFY(lstIdol && mnuMain);
    QCOMPARE(lstIdol->font(), expected);
    QCOMPARE(lstIdol->horizontalHeader()->font(), expected);
    QCOMPARE(mnuMain->font(), expected);
    for (const char *name : {"cmbIndex", "cmbSet"}) {
        auto *combo = child<QComboBox>(QLatin1String(name));
        QVERIFY(combo);
        QCOMPARE(combo->font(), expected);
        QCOMPARE(combo->view()->font(), expected);
        QCOMPARE(combo->view()->window()->font(), expected);
    }
    // The roster's rows are as tall as a line of that font and a little room.
    QVERIFY(lstIdol->verticalHeader()->defaultSectionSize() >= QFontMetrics(expected).height());
}

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
