// The window's texts come at the desktop's own size and fit their controls:
// each text is rendered offscreen and its ink must stay inside its control's
// inner edge, clear of any border, and the Hangul of a caption is at most a
// pixel shorter than the same word in a plain label of the desktop's font.

#include "fieldbox.h"
#include "form1.h"
#include "recordfieldvalidator.h"
#include "recordset.h"
#include "session.h"
#include "testfiles.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringListModel>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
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

// The height of the ink of a plain label's text in the desktop's font, as
// every other program of the desktop shows it.
int desktopInk(const QString &text)
{
    QLabel label(text);
    label.adjustSize();
    label.resize(label.size() + QSize(2 * room, 2 * room));
    label.setAlignment(Qt::AlignCenter);
    const QImage withText = picture(&label);
    label.clear();
    return difference(withText, picture(&label)).height();
}

// A length of the unscaled 497-pixel client, in a client clientWidth wide.
int proportional(int unscaled, int clientWidth)
{
    return (2 * unscaled * clientWidth + 497) / (2 * 497);
}

int twipsToPixels(int twips, int clientWidth)
{
    return (2 * twips * clientWidth + 7455) / (2 * 7455);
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
    void inkMatchesTheDesktop_data();
    void inkMatchesTheDesktop();
    void everythingFollowsTheFont_data();
    void everythingFollowsTheFont();
    void toolkitDefaultKeepsTheLayout();
    void hintLiesInTheFreeBand_data();
    void hintLiesInTheFreeBand();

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
    std::unique_ptr<Session> m_session;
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
    m_session.reset();
    m_records.reset();
    QApplication::setFont(m_desktopFont);
}

// The toolkit's own default family, the fonts Korean desktops set (Noto Sans
// CJK KR is the usual one), and a Latin font whose Hangul comes from a
// fallback, at the sizes desktops commonly ask for (GNOME's default is 11 pt).
void TestTextFit::textStaysInsideItsControl_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    const QString toolkit = QApplication::font().family();
    const struct
    {
        QString family;
        std::initializer_list<int> points;
    } fonts[] = {
        {toolkit, {9, 10, 11, 14}},
        {QStringLiteral("Noto Sans CJK KR"), {9, 11, 14}},
        {QStringLiteral("NanumGothic"), {9, 11, 14}},
        {QStringLiteral("DejaVu Sans"), {9}},
    };
    for (const auto &font : fonts) {
        for (int points : font.points)
            QTest::addRow("%s %d pt", qPrintable(font.family), points) << font.family << points;
    }
}

void TestTextFit::openWindow(const QString &family, int points)
{
    QVERIFY2(family == m_desktopFont.family() || QFontDatabase::hasFamily(family),
             qPrintable(family + QStringLiteral(" is not installed (fonts-noto-cjk, fonts-nanum, fonts-dejavu-core)")));
    QFont desktop = m_desktopFont;
    desktop.setFamily(family);
    desktop.setPointSize(points);
    QApplication::setFont(desktop);
    m_records = std::make_unique<RecordSet>(m_dir.path());
    m_session = std::make_unique<Session>(*m_records);
    m_form = std::make_unique<Form1>(*m_session);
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
    // The client keeps its proportions, 497:197 in browse mode.
    const int width = m_form->clientWidth();
    QVERIFY(width >= 497);
    QCOMPARE(m_form->size(), QSize(width, proportional(197, width)));
    QCOMPARE(m_form->editHeight(), proportional(307, width));

    // Captions have no border: their ink stays within their rectangle.
    for (int i = 0; i < Form1::captionCount; ++i) {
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

void TestTextFit::inkMatchesTheDesktop_data()
{
    textStaysInsideItsControl_data();
}

// The Hangul of a caption is at most a pixel shorter than the desktop's own;
// a layout grown beyond 15 twips a pixel draws at the desktop's very size.
void TestTextFit::inkMatchesTheDesktop()
{
    QFETCH(QString, family);
    QFETCH(int, points);
    // On a scaled screen Qt draws text unhinted, and ink heights in logical
    // pixels come out a pixel either way of the unscaled ones: the window is
    // there the unscaled window at that scale, its font and layout those of
    // an unscaled screen, which tst_scale checks at each scale.
    if (qApp->devicePixelRatio() != 1)
        QSKIP("the desktop's ink is matched on a screen of one device pixel a logical pixel");
    openWindow(family, points);
    if (QTest::currentTestFailed())
        return;
    auto *caption = child<QLabel>(QStringLiteral("lbl(10)"));
    QVERIFY(caption);
    const QString word = caption->text();
    QCOMPARE(word, QStringLiteral("아이돌명"));
    const int desktop = desktopInk(word);
    const int window = textInk(caption, aroundCentre, [caption] { caption->clear(); },
                               [caption, word] { caption->setText(word); })
                           .height();
    const int width = m_form->clientWidth();
    qInfo("%s %d pt: desktop ink %d px, window ink %d px (font %d px), client %dx%d browse, %dx%d edit",
          qPrintable(family), points, desktop, window, QFontInfo(m_form->font()).pixelSize(), width,
          m_form->browseHeight(), width, m_form->editHeight());
    QVERIFY2(window >= desktop - 1, qPrintable(QStringLiteral("window %1 px, desktop %2 px").arg(window).arg(desktop)));
    QVERIFY(window <= desktop);
    if (width > 497)
        QCOMPARE(m_form->font(), QApplication::font());
}

void TestTextFit::everythingFollowsTheFont_data()
{
    textStaysInsideItsControl_data();
}

// The roster's rows, header and columns, both drop-down lists and their
// pop-ups, and the context menu take the window's font and the layout's
// scale.
void TestTextFit::everythingFollowsTheFont()
{
    QFETCH(QString, family);
    QFETCH(int, points);
    openWindow(family, points);
    if (QTest::currentTestFailed())
        return;
    const Form1::LayoutFit fit = Form1::layoutFit(QApplication::font());
    QCOMPARE(fit.font.family(), family);
    QCOMPARE(m_form->font(), fit.font);
    QCOMPARE(m_form->clientWidth(), fit.clientWidth);
    const int width = fit.clientWidth;
    const QFontMetrics metrics(fit.font);

    auto *lstIdol = child<QTableView>(QStringLiteral("lstIdol"));
    auto *mnuMain = m_form->findChild<QMenu *>(QStringLiteral("mnuMain"));
    QVERIFY(lstIdol && mnuMain);
    QCOMPARE(lstIdol->font(), fit.font);
    QHeaderView *header = lstIdol->horizontalHeader();
    QCOMPARE(header->font(), fit.font);
    QVERIFY(header->height() >= metrics.height());
    QCOMPARE(lstIdol->verticalHeader()->defaultSectionSize(), metrics.height() + 4);
    // The stats' columns are 800 twips wide, the others the style's width.
    for (int column = 2; column < header->count(); ++column)
        QCOMPARE(header->sectionSize(column), twipsToPixels(800, width));
    const int styleWidth = header->defaultSectionSize();
    for (int column = 0; column < 2; ++column)
        QCOMPARE(header->sectionSize(column), proportional(styleWidth, width));
    QCOMPARE(lstIdol->geometry(), QRect(proportional(8, width), proportional(8, width), proportional(481, width),
                                        proportional(97, width)));

    QCOMPARE(mnuMain->font(), fit.font);
    for (QAction *action : mnuMain->actions())
        QVERIFY(mnuMain->actionGeometry(action).height() >= metrics.height());
    for (const char *name : {"cmbIndex", "cmbSet"}) {
        auto *combo = child<QComboBox>(QLatin1String(name));
        QVERIFY(combo);
        QCOMPARE(combo->font(), fit.font);
        QCOMPARE(combo->view()->font(), fit.font);
        QCOMPARE(combo->view()->window()->font(), fit.font);
    }
    auto *cmbSet = child<QComboBox>(QStringLiteral("cmbSet"));
    QVERIFY(cmbSet->view()->sizeHintForRow(0) >= metrics.height());
    QCOMPARE(cmbSet->height(), proportional(20, width));
}

// Qt's own default font, with no platform theme at 96 dpi, fits the layout at
// 15 twips a pixel within a pixel of its ink: the window keeps the game's
// size.
void TestTextFit::toolkitDefaultKeepsTheLayout()
{
    // A pixel of ink is a screen pixel: on a denser screen the sizes in
    // between are drawn too, and the comparison is another one.
    if (qApp->devicePixelRatio() != 1)
        QSKIP("measured on a screen of one device pixel a logical pixel");
    openWindow(m_desktopFont.family(), m_desktopFont.pointSize());
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_form->clientWidth(), 497);
    QCOMPARE(m_form->size(), QSize(497, 197));
    QCOMPARE(m_form->editHeight(), 307);
}

void TestTextFit::hintLiesInTheFreeBand_data()
{
    textStaysInsideItsControl_data();
}

// The refusal hint lies whole in the band below the job list and the result
// labels and above the edit panel's frame, covering no caption and no line.
void TestTextFit::hintLiesInTheFreeBand()
{
    QFETCH(QString, family);
    QFETCH(int, points);
    openWindow(family, points);
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(child<QPushButton>(QStringLiteral("cmdAdd")), Qt::LeftButton);
    auto *txtName = child<FieldBox>(QStringLiteral("txtName"));
    auto *lblHint = child<QLabel>(QStringLiteral("lblHint"));
    QVERIFY(txtName && lblHint);
    for (auto refusal : {RecordFieldValidator::Refusal::Character, RecordFieldValidator::Refusal::Length}) {
        const QString text = RecordFieldValidator::hint(refusal);
        emit txtName->refused(text);
        QVERIFY2(lblHint->isVisible(), qPrintable(text));
        const QRect hint = lblHint->geometry();
        // Plain words: no code page named, by number or as a "code".
        QVERIFY2(!text.contains(QLatin1String("949")) && !text.contains(QStringLiteral("코드")), qPrintable(text));
        QCOMPARE(lblHint->text(), text);
        QVERIFY2(hint.height() >= lblHint->heightForWidth(hint.width()),
                 qPrintable(QStringLiteral("the hint is cut: %1").arg(describe(hint))));
        int bandTop = 0;
        for (QWidget *control : m_form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (control == lblHint || control->isWindow() || !control->isVisible())
                continue;
            QVERIFY2(!hint.intersects(control->geometry()),
                     qPrintable(QStringLiteral("the hint %1 covers %2 %3")
                                    .arg(describe(hint), control->objectName(), describe(control->geometry()))));
            if (control->geometry().bottom() < hint.top())
                bandTop = std::max(bandTop, control->geometry().bottom() + 1);
        }
        // Centred in the band, as far as its pixels go.
        const int below = child<QWidget>(QStringLiteral("Shape1"))->geometry().top() - 1 - hint.bottom();
        QVERIFY2(std::abs(below - (hint.top() - bandTop)) <= 2,
                 qPrintable(QStringLiteral("%1 px above, %2 px below").arg(hint.top() - bandTop).arg(below)));
    }
}

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
