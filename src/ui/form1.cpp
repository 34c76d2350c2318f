#include "form1.h"

#include "borderedlabel.h"
#include "boxborder.h"
#include "fieldbox.h"
#include "fieldhint.h"
#include "idollistview.h"
#include "idoltablemodel.h"
#include "joblistmodel.h"
#include "jobfit.h"
#include "koreantexts.h"
#include "rosterheader.h"
#include "rostersort.h"
#include "rosterundo.h"
#include "session.h"
#include "showntext.h"
#include "windowaccessibility.h"
#include "windowbox.h"
#include "windowicon.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QModelIndex>
#include <QPalette>
#include <QPoint>
#include <QProxyStyle>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

// The window is laid out in twips. Its scale is given as the client's width
// in pixels: 497 is 15 twips a pixel, which Qt's logical pixels keep on
// high-DPI screens; a larger desktop font widens the client, and every
// place, size and column grows in proportion.
constexpr int clientWidth = 7455;
constexpr int browseClientHeight = 2955;
constexpr int editClientHeight = 4605;
constexpr int statColumnWidth = 800;
constexpr int unscaledWidth = 497;

int toPixels(int twips, int width)
{
    return twipsToPixels(twips, width, clientWidth);
}

struct Placement
{
    const char *control;
    int left;
    int top;
    int width;
    int height;
};

// Every control's place in the client area, in twips.
constexpr Placement layoutTable[] = {
    {"lstIdol", 120, 120, 7215, 1455},
    {"cmdAdd", 5760, 1680, 1575, 255},
    {"lblName", 240, 2160, 1575, 210},
    {"lbl(0)", 2295, 2160, 360, 180},
    {"lbl(1)", 3375, 2160, 360, 180},
    {"lbl(2)", 4365, 2160, 540, 180},
    {"lbl(3)", 5535, 2160, 360, 180},
    {"lbl(4)", 6525, 2160, 540, 180},
    {"cmbIndex", 240, 2475, 1575, 300},
    {"lblStat(0)", 2040, 2520, 870, 210},
    {"lblStat(1)", 3120, 2520, 870, 210},
    {"lblStat(2)", 4200, 2520, 870, 210},
    {"lblStat(3)", 5280, 2520, 870, 210},
    {"lblStat(4)", 6360, 2520, 870, 210},
    {"Shape1", 120, 3120, 7215, 1335},
    {"lbl(10)", 660, 3240, 720, 180},
    {"lbl(9)", 2280, 3240, 360, 180},
    {"lbl(8)", 3360, 3240, 360, 180},
    {"lbl(7)", 4350, 3240, 540, 180},
    {"lbl(6)", 5520, 3240, 360, 180},
    {"lbl(5)", 6510, 3240, 540, 180},
    {"txtName", 480, 3600, 1095, 270},
    {"txtStat(0)", 2040, 3600, 855, 270},
    {"txtStat(1)", 3120, 3600, 855, 270},
    {"txtStat(2)", 4200, 3600, 855, 270},
    {"txtStat(3)", 5280, 3600, 855, 270},
    {"txtStat(4)", 6360, 3600, 855, 270},
    {"cmbSet", 480, 3960, 1095, 300},
    {"txtIndex", 1920, 3960, 1095, 270},
    {"cmdSave", 4800, 3960, 1095, 375},
};

const Placement &placement(const char *control)
{
    for (const Placement &place : layoutTable) {
        if (qstrcmp(place.control, control) == 0)
            return place;
    }
    Q_UNREACHABLE();
}

QSize sizeInPixels(const Placement &place, int width)
{
    return QSize(toPixels(place.width, width), toPixels(place.height, width));
}

QRect toPixels(const Placement &place, int width)
{
    return QRect(QPoint(toPixels(place.left, width), toPixels(place.top, width)), sizeInPixels(place, width));
}

// Where the refusal hint lies in edit mode: the free band below the job list
// and the result labels and above the edit panel's frame, so that it hides
// no caption, no line and no box while the user types.
constexpr Placement hintBand = {"lblHint", 120, 2775, 7215, 345};

const QString formTitle = QStringLiteral("StarLoom V.2 - for QZ.");

// The stats' names, vocal to language.
const std::array<QString, statCount> statNames = {
    QStringLiteral("보컬"), QStringLiteral("연기"), QStringLiteral("스피치"), QStringLiteral("댄스"),
    QStringLiteral("외국어"),
};

// The lbl() that names stat k over its result label and over its edit box:
// the captions over the result labels come first, then the edit panel's,
// which run from language back to vocal, and last the name's.
constexpr int resultCaption(int k)
{
    return k;
}
constexpr int editCaption(int k)
{
    return 2 * statCount - 1 - k;
}
constexpr int nameCaption = 2 * statCount;
static_assert(nameCaption + 1 == Form1::captionCount);

const std::array<QString, Form1::captionCount> captions = [] {
    std::array<QString, Form1::captionCount> texts;
    for (int k = 0; k < statCount; ++k) {
        texts[size_t(resultCaption(k))] = statNames[size_t(k)];
        texts[size_t(editCaption(k))] = statNames[size_t(k)];
    }
    texts[size_t(nameCaption)] = QStringLiteral("아이돌명");
    return texts;
}();

const std::array<QString, recordFieldCount> idolHeaders = [] {
    std::array<QString, recordFieldCount> texts = {QStringLiteral("아이돌명"), QStringLiteral("직업")};
    for (int k = 0; k < statCount; ++k)
        texts[size_t(firstStatColumn - 1 + k)] = statNames[size_t(k)];
    return texts;
}();

const std::array<QString, 3> categories = {
    QStringLiteral("가수"), QStringLiteral("연기"), QStringLiteral("MC"),
};

QString indexed(const char *name, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
}

// A line with the tallest shapes the window's texts have: Hangul syllables
// with a final consonant, Latin capitals and descenders, digits, parentheses.
const QString fitSample = QStringLiteral("한별 똠방각하 외국어 Agjpqy(100)-88");

BorderedLabel *borderedLabel(QWidget *parent, const QString &name)
{
    auto *label = new BorderedLabel(parent);
    label->setObjectName(name);
    return label;
}

FieldBox *fieldBox(QWidget *parent, const QString &name)
{
    auto *box = new FieldBox(parent);
    box->setObjectName(name);
    return box;
}

// Drop-down lists open below their box, as a list of a few rows that
// scrolls. A style that lays the list over the box instead (Fusion) first
// measures the text of every entry to size it, which at tens of thousands of
// job titles takes far longer than a frame.
class DropDownBelowStyle : public QProxyStyle
{
public:
    explicit DropDownBelowStyle(QStyle *base) : QProxyStyle(base) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One copy of the application's style for both lists; the caller gives it
// a parent once the lists that use it are made.
QStyle *dropDownBelowStyle(const QWidget *window)
{
    QStyle *base = QStyleFactory::create(window->style()->name());
    return base ? new DropDownBelowStyle(base) : nullptr;
}

QComboBox *pickList(QWidget *parent, const QString &name, QStyle *style)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    // The box has a fixed size; measuring every entry for it would cost
    // time in proportion to a long job list.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto *list = qobject_cast<QListView *>(combo->view()))
        list->setUniformItemSizes(true);
    if (style)
        combo->setStyle(style);
    return combo;
}

} // namespace

Form1::Form1(Session &session, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      m_session(session), m_records(session.records()), m_stats(m_records.stats()), m_idols(session.idols())
{
    setWindowTitle(formTitle);
    // main() gives the application its icon, which the window takes; a
    // window made without it sets its own.
    if (QGuiApplication::windowIcon().isNull())
        setWindowIcon(WindowIcon::make());
    // Made before the controls, which take it from the window.
    const LayoutFit fit = layoutFit(QApplication::font());
    m_clientWidth = fit.clientWidth;
    setFont(fit.font);
    createControls();
    placeControls();
    setFocusOrder();

    // The window's Load, all before the window is first shown: the record
    // files, then the roster's columns, then browse mode. The list gets its
    // model once the rows are read, so it lays them out once.
    m_session.open(this);
    // The edit boxes take what the roster's encoding stores.
    txtName->setCodec(m_idols.codec());
    for (FieldBox *box : txtStat)
        box->setCodec(m_idols.codec());
    lstIdol->setModel(m_idolModel);
    SetDefault();
    setBrowseMode();
    lstIdol->setFocus();
}

Form1::~Form1() = default;

LayoutFit Form1::layoutFit(const QFont &desktopFont)
{
    // Every caption in its own place; a line of record text within a
    // caption's height and the inside of a bordered label.
    FitDemands demands{::clientWidth, unscaledWidth, {}, nameCaption, {}, fitSample};
    for (int i = 0; i < int(captions.size()); ++i) {
        const Placement &place = placement(indexed("lbl", i).toLatin1().constData());
        demands.captions.append({captions[i], place.width, place.height});
    }
    Q_ASSERT(captions[demands.inkCaption] == QStringLiteral("아이돌명"));
    for (const char *label : {"lblName", "lblStat(0)"})
        demands.lineBoxes.append({placement(label).height, BorderedLabel::borderWidth});
    return fitLayout(desktopFont, demands);
}

QString Form1::title()
{
    return formTitle;
}

int Form1::browseHeight() const
{
    return toPixels(browseClientHeight, m_clientWidth);
}

int Form1::editHeight() const
{
    return toPixels(editClientHeight, m_clientWidth);
}

void Form1::createControls()
{
    m_idolModel = new IdolTableModel(m_session.idols(), this);
    m_jobModel = new JobListModel(m_stats, this);

    // The frame is made first so that the panel's controls lie above it.
    Shape1 = new OutlineFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

    lstIdol = new IdolListView(this);
    lstIdol->setObjectName(QStringLiteral("lstIdol"));
    // Its frame keeps four sides on a screen scaled by a fraction.
    auto *rosterStyle = new OutlineFrameStyle;
    rosterStyle->setParent(lstIdol);
    lstIdol->setStyle(rosterStyle);

    cmdAdd = new QPushButton(QStringLiteral("아이돌 추가"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));

    lblName = borderedLabel(this, QStringLiteral("lblName"));
    for (int i = 0; i < int(lbl.size()); ++i) {
        lbl[i] = new QLabel(captions[i], this);
        lbl[i]->setObjectName(indexed("lbl", i));
        lbl[i]->setAlignment(Qt::AlignCenter);
    }

    QStyle *const listStyle = dropDownBelowStyle(this);
    cmbIndex = pickList(this, QStringLiteral("cmbIndex"), listStyle);
    cmbIndex->setModel(m_jobModel);

    for (int i = 0; i < int(lblStat.size()); ++i)
        lblStat[i] = borderedLabel(this, indexed("lblStat", i));

    txtName = fieldBox(this, QStringLiteral("txtName"));
    for (int i = 0; i < int(txtStat.size()); ++i)
        txtStat[i] = fieldBox(this, indexed("txtStat", i));

    cmbSet = pickList(this, QStringLiteral("cmbSet"), listStyle);
    // After the lists among the window's children, so that it goes after them.
    if (listStyle)
        listStyle->setParent(this);
    for (const QString &category : categories)
        cmbSet->addItem(category);
    cmbSet->setCurrentIndex(-1);
    // A category that Modify loaded and that is none of the entries shows as
    // the placeholder, looking as a chosen entry does.
    QPalette colours = cmbSet->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colours.setColor(group, QPalette::PlaceholderText, colours.color(group, QPalette::ButtonText));
    cmbSet->setPalette(colours);

    // Holds the row number that Modify loaded; never shown, never focused.
    txtIndex = new QLineEdit(this);
    txtIndex->setObjectName(QStringLiteral("txtIndex"));
    txtIndex->setAlignment(Qt::AlignCenter);
    txtIndex->setFocusPolicy(Qt::NoFocus);
    txtIndex->setVisible(false);

    cmdSave = new QPushButton(QStringLiteral("저장(&S)"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));

    // Made last, so that it lies above every other control.
    lblHint = new FieldHint(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));

    // The context menu of the roster; the window has no menu bar.
    mnuMain = new QMenu(QStringLiteral("메뉴"), this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    // A pop-up window of its own, which does not take the window's font.
    mnuMain->setFont(font());
    mnuModify = mnuMain->addAction(QStringLiteral("아이돌 수정(&M)"));
    mnuModify->setObjectName(QStringLiteral("mnuModify"));
    mnuDel = mnuMain->addAction(QStringLiteral("아이돌 삭제(&D)"));
    mnuDel->setObjectName(QStringLiteral("mnuDel"));

    m_undo = new RosterUndo(*m_idolModel, this);
    m_undo->watchEditBox(txtName);
    for (FieldBox *box : txtStat)
        m_undo->watchEditBox(box);
    m_sort = new RosterSort(lstIdol, static_cast<RosterHeader *>(lstIdol->horizontalHeader()), m_idolModel, this);
    connect(m_idolModel, &IdolTableModel::rowsInserted, this,
            [this](const QModelIndex &, int first) { followLoadedRow(first + 1, +1); });
    connect(m_idolModel, &IdolTableModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first) { keepLoadedRow(first + 1); });
    connect(m_idolModel, &IdolTableModel::rowsRemoved, this,
            [this](const QModelIndex &, int first) { followLoadedRow(first + 1, -1); });

    connect(m_idolModel, &IdolTableModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                if (m_shownIdol.isValid() && m_shownIdol.row() >= topLeft.row()
                    && m_shownIdol.row() <= bottomRight.row())
                    m_shownIdolChanged = true;
            });
    // Whatever moved the selection or changed the rows under it, the fit
    // check shows the idol selected.
    connect(lstIdol, &IdolListView::selectedRowChanged, this, &Form1::followSelection);
    connect(lstIdol, &IdolListView::clicked, this, &Form1::showSelectedIdol);
    connect(lstIdol, &IdolListView::doubleClicked, this, &Form1::modifyIdol);
    connect(lstIdol, &IdolListView::mouseDown, this, &Form1::showContextMenu);
    // The keyboard's click, double-click and right-click on the roster.
    connect(lstIdol, &IdolListView::picked, this, &Form1::showSelectedIdol);
    connect(lstIdol, &IdolListView::rowActivated, this, &Form1::modifyIdol);
    connect(lstIdol, &IdolListView::menuRequested, this, &Form1::showContextMenuAt);
    connect(cmbIndex, &QComboBox::activated, this, &Form1::compareWithJob);
    connect(cmbSet, &QComboBox::activated, this, &Form1::sayCategory);
    connect(cmdAdd, &QPushButton::clicked, this, &Form1::addIdol);
    connect(cmdSave, &QPushButton::clicked, this, &Form1::saveIdol);
    connect(mnuModify, &QAction::triggered, this, &Form1::modifyIdol);
    connect(mnuDel, &QAction::triggered, this, &Form1::deleteIdol);
    connect(txtName, &FieldBox::refused, this, &Form1::showHint);
    for (FieldBox *box : txtStat)
        connect(box, &FieldBox::refused, this, &Form1::showHint);

    setAccessibleNames();
}

void Form1::setAccessibleNames()
{
    WindowAccessibility::setRole(this, QAccessible::Window);
    WindowAccessibility::setRole(Shape1, QAccessible::Grouping);
    WindowAccessibility::liftScrollBars(lstIdol);
    WindowAccessibility::passOnNewsOnly();
    WindowAccessibility::keepName(cmbIndex);
    WindowAccessibility::keepName(cmbSet);
    WindowAccessibility::keepTextWhole(txtName);
    for (FieldBox *box : txtStat)
        WindowAccessibility::keepTextWhole(box);
    lstIdol->setAccessibleName(QStringLiteral("아이돌 목록"));
    cmdAdd->setAccessibleName(QStringLiteral("아이돌 추가"));
    lblName->setAccessibleName(QStringLiteral("선택한 아이돌"));
    cmbIndex->setAccessibleName(QStringLiteral("직업 목록"));
    cmbIndex->view()->setAccessibleName(QStringLiteral("직업 목록"));
    // A result is read with its stat; the name alone is read while the
    // label shows nothing. lblName is read as the idol it shows.
    for (int k = 0; k < int(lblStat.size()); ++k) {
        lblStat[k]->setAccessibleName(captions[resultCaption(k)] + QStringLiteral(" 결과"));
        lblStat[k]->setSpokenCaption(captions[resultCaption(k)]);
    }
    Shape1->setAccessibleName(QStringLiteral("아이돌 편집"));
    // Each box by the caption above it, which the caption also tells as
    // its label.
    txtName->setAccessibleName(captions[nameCaption]);
    lbl[nameCaption]->setBuddy(txtName);
    for (int k = 0; k < int(txtStat.size()); ++k) {
        txtStat[k]->setAccessibleName(captions[editCaption(k)]);
        lbl[editCaption(k)]->setBuddy(txtStat[k]);
    }
    cmbSet->setAccessibleName(QStringLiteral("분야"));
    cmbSet->view()->setAccessibleName(QStringLiteral("분야 목록"));
    txtIndex->setAccessibleName(QStringLiteral("수정할 행 번호"));
    cmdSave->setAccessibleName(QStringLiteral("저장"));
    lblHint->setAccessibleName(QStringLiteral("입력 안내"));
}

void Form1::placeControls()
{
    for (const Placement &place : layoutTable) {
        auto *control = findChild<QWidget *>(QLatin1String(place.control), Qt::FindDirectChildrenOnly);
        Q_ASSERT(control);
        control->setGeometry(toPixels(place, m_clientWidth));
    }
}

void Form1::setFocusOrder()
{
    QList<QWidget *> order{lstIdol, cmbIndex, cmdAdd};
    order.append(QList<QWidget *>(txtStat.begin(), txtStat.end()));
    order << txtName << cmdSave << cmbSet;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void Form1::SetDefault()
{
    for (int column = 0; column < recordFieldCount; ++column)
        m_idolModel->setHeaderData(column, Qt::Horizontal, idolHeaders[column]);
    for (int column = firstStatColumn - 1; column < recordFieldCount; ++column)
        lstIdol->setColumnWidth(column, toPixels(statColumnWidth, m_clientWidth));
    // The name and category columns keep the style's width, in proportion
    // to the layout.
    if (m_clientWidth != unscaledWidth) {
        QHeaderView *header = lstIdol->horizontalHeader();
        const qint64 unscaled = header->defaultSectionSize();
        for (int column = 0; column < firstStatColumn - 1; ++column)
            header->resizeSection(column, int((2 * unscaled * m_clientWidth + unscaledWidth) / (2 * unscaledWidth)));
    }
    // The two columns without a width of their own make room for the
    // vertical scroll bar.
    lstIdol->setNarrowingColumns({0, 1});
}

void Form1::setBrowseMode()
{
    setPanelShown(false);
    setFixedSize(m_clientWidth, browseHeight());
}

void Form1::setEditMode()
{
    setFixedSize(m_clientWidth, editHeight());
    setPanelShown(true);
}

void Form1::setPanelShown(bool shown)
{
    // The frame, the panel's captions from language back to vocal and the
    // name's, the boxes, the category list and the button.
    QList<QWidget *> panel{Shape1};
    for (int i = editCaption(statCount - 1); i <= nameCaption; ++i)
        panel << lbl[size_t(i)];
    panel << txtName;
    panel.append(QList<QWidget *>(txtStat.begin(), txtStat.end()));
    panel << cmbSet << cmdSave;
    for (QWidget *control : panel) {
        // The focus goes back to the roster rather than on along the chain.
        if (!shown && control->hasFocus())
            lstIdol->setFocus();
        control->setVisible(shown);
    }
}

qsizetype Form1::selectedTableRow() const
{
    const QModelIndexList rows = lstIdol->selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : m_sort->tableRow(rows.first());
}

void Form1::showSelectedIdol()
{
    showIdol(selectedTableRow(), true);
}

void Form1::followSelection()
{
    showIdol(selectedTableRow(), false);
}

void Form1::showIdol(qsizetype n, bool anew)
{
    if (n == 0) {
        if (!m_shownIdol.isValid() && lblName->text().isEmpty() && m_jobModel->rowCount() == 0)
            return;
        m_shownIdol = QPersistentModelIndex();
        m_shownIdolChanged = false;
        lblName->showText(QString());
        m_jobModel->setRows({});
        cmbIndex->setCurrentIndex(-1);
        cmbIndex->setAccessibleDescription(QString());
        clearResults();
        return;
    }
    const bool same = m_shownIdol.isValid() && m_shownIdol.row() + 1 == n;
    const bool nothingChosen = cmbIndex->currentIndex() < 0 && lblStat[0]->text().isEmpty();
    if (same && !m_shownIdolChanged && (!anew || nothingChosen))
        return;
    const bool changed = same && m_shownIdolChanged;
    m_shownIdol = QPersistentModelIndex(m_idolModel->index(int(n - 1), 0));
    m_shownIdolChanged = false;
    lblName->showText(ShownText::ofField(m_idols, n, 1));
    QList<qsizetype> jobs = listJobRows(m_stats, m_idols.field(n, 2));
    // The idol shown, saved over or given back by an undo, keeps its job
    // while its category still lists it, compared with its stats as they
    // are now.
    const int entry = cmbIndex->currentIndex();
    if (changed && !anew && entry >= 0 && jobs == m_jobModel->rows()) {
        if (showResults(n, entry))
            cmbIndex->setAccessibleDescription(resultsSaid(QString()));
        return;
    }
    // One reset for the whole list, and no job chosen afterwards. The list
    // shows a very long title cut; the choice looks up the whole one.
    m_jobModel->setRows(std::move(jobs));
    cmbIndex->setCurrentIndex(-1);
    cmbIndex->setAccessibleDescription(QString());
    clearResults();
}

void Form1::clearResults()
{
    for (BorderedLabel *label : lblStat)
        label->showText(QString());
}

bool Form1::showResults(qsizetype n, int entry)
{
    if (n == 0 || entry < 0 || entry >= m_jobModel->rowCount())
        return false;
    const qsizetype job = findIndex(m_stats, m_stats.field(m_jobModel->jobRow(entry), 2));
    // A title that no row carries leaves the labels as they are.
    if (job == 0)
        return false;
    const StatResults results = compareStats(m_idols.stats(n), m_stats.stats(job));
    for (int k = 0; k < int(results.size()); ++k) {
        lblStat[k]->showText(results[k].text, spokenResult(results[k]));
        const StatColour c = results[k].colour;
        lblStat[k]->setTextColour(QColor(c.red, c.green, c.blue));
    }
    return true;
}

void Form1::compareWithJob(int entry)
{
    if (showResults(selectedTableRow(), entry))
        announceResults(cmbIndex->itemText(entry));
}

QString Form1::resultsSaid(const QString &job) const
{
    QStringList said;
    if (!job.isEmpty())
        said << job;
    for (int k = 0; k < int(lblStat.size()); ++k)
        said << lblStat[k]->spokenName();
    return said.join(QStringLiteral(", "));
}

void Form1::announceResults(const QString &job)
{
    // The results in words are kept as the list's description, which a
    // reader says after the job whenever the focus comes to the list.
    cmbIndex->setAccessibleDescription(resultsSaid(QString()));
    // A choice made in the open list gives the focus back to the closed
    // one, which the reader then says whole: said again, the job and its
    // results would come twice. A choice made in the closed list moves no
    // focus, so the choice and its results are said at once.
    if (!WindowAccessibility::pickedInOpenList(cmbIndex))
        WindowAccessibility::announce(cmbIndex, resultsSaid(job));
}

void Form1::sayCategory(int entry)
{
    // Qt tells a closed list's new entry by a change of its name, which Orca
    // drops for a drop-down list; the entry is said as the job list's is.
    if (entry >= 0 && !WindowAccessibility::pickedInOpenList(cmbSet))
        WindowAccessibility::announce(cmbSet, cmbSet->itemText(entry));
}

void Form1::addIdol()
{
    txtName->setField(QString());
    txtIndex->clear();
    m_loadedRowGone = {};
    for (FieldBox *box : txtStat)
        box->setField(QString());
    setEditMode();
    cmdSave->setEnabled(true);
    WindowAccessibility::announce(this, QStringLiteral("아이돌 편집: 새 아이돌"));
}

void Form1::modifyIdol()
{
    const qsizetype n = selectedTableRow();
    if (n == 0)
        return;
    // A field too long to edit is never decoded unless it is saved changed.
    const std::array<FieldText, recordFieldCount> texts = m_idols.fieldTexts(n);
    txtName->setField(texts[0]);
    for (int k = 0; k < int(txtStat.size()); ++k)
        txtStat[k]->setField(texts[size_t(firstStatColumn + k - 1)]);
    const QString category = texts[1].text();
    // An exact match chooses that entry. Any other category, the empty one
    // included, is kept as loaded, so that a Save without a change writes
    // the row back as it was; the previous choice would silently replace it.
    int entry = -1;
    for (int p = 0; p < cmbSet->count(); ++p) {
        if (cmbSet->itemText(p) == category) {
            entry = p;
            break;
        }
    }
    m_heldCategory = entry < 0 ? category : QString();
    const QString held = ShownText::of(m_heldCategory);
    cmbSet->setPlaceholderText(held);
    // A screen reader hears a list's chosen entry only; it hears the kept
    // category as the list's description instead.
    cmbSet->setAccessibleDescription(held);
    cmbSet->setCurrentIndex(entry);
    txtIndex->setText(QString::number(n));
    m_loadedRowGone = {};
    setEditMode();
    cmdSave->setEnabled(true);
    WindowAccessibility::announce(this, QStringLiteral("아이돌 편집: ") + ShownText::ofField(m_idols, n, 1));
}

bool Form1::panelHolds(qsizetype n) const
{
    const std::array<FieldText, recordFieldCount> texts = m_idols.fieldTexts(n);
    const auto holds = [&](const FieldBox *box, int column) {
        // A field held undecoded is the row's own when it is its very field.
        if (box->heldFieldText().sameAs(texts[size_t(column - 1)]))
            return true;
        return m_idols.fieldIs(n, column, box->field());
    };
    if (!holds(txtName, 1) || !m_idols.fieldIs(n, 2, chosenCategory()))
        return false;
    for (int k = 0; k < int(txtStat.size()); ++k) {
        if (!holds(txtStat[k], firstStatColumn + k))
            return false;
    }
    return true;
}

void Form1::saveIdol()
{
    // txtIndex names the row Modify loaded, kept up to date by Delete; an
    // empty box, or a number that no longer names a row, adds a new idol.
    bool isNumber = false;
    const qsizetype n = txtIndex->text().toLongLong(&isNumber);
    const bool overwrite = isNumber && n >= 1 && n <= m_idols.count();
    // What Modify loaded and no one changed stays the row as it is.
    if (overwrite && panelHolds(n)) {
        lstIdol->setFocus();
        setBrowseMode();
        cmdSave->setEnabled(false);
        return;
    }

    IdolRecord record;
    record.name = txtName->field();
    record.category = chosenCategory();
    for (int k = 0; k < int(txtStat.size()); ++k)
        record.stat(k) = txtStat[k]->field();

    if (overwrite)
        m_undo->modify(n, record);
    else
        m_undo->add(record);

    // Back to the roster, which the window shows, whatever had the focus.
    lstIdol->setFocus();
    setBrowseMode();
    cmdSave->setEnabled(false);
}

QString Form1::chosenCategory() const
{
    return cmbSet->currentIndex() >= 0 ? cmbSet->currentText() : m_heldCategory;
}

void Form1::showHint(const QString &hint)
{
    // The band from edge to edge, so that it meets the frame's line exactly.
    const auto edge = [this](int twips) { return toPixels(twips, m_clientWidth); };
    const QPoint topLeft(edge(hintBand.left), edge(hintBand.top));
    const QPoint bottomRight(edge(hintBand.left + hintBand.width) - 1, edge(hintBand.top + hintBand.height) - 1);
    lblHint->showHint(hint, QRect(topLeft, bottomRight));
}

void Form1::showContextMenu(Qt::MouseButton button, const QPoint &globalPos)
{
    if (selectedTableRow() == 0)
        return;
    if (button == Qt::RightButton)
        execMenu(globalPos);
}

void Form1::showContextMenuAt(const QPoint &globalPos)
{
    if (selectedTableRow() == 0)
        return;
    // Opened from the keyboard, the menu starts on its first item, which is
    // shown and said, as menus opened by a key are on the desktop.
    QMetaObject::invokeMethod(
        mnuMain,
        [this] {
            if (mnuMain->isVisible() && !mnuMain->activeAction() && !mnuMain->actions().isEmpty())
                mnuMain->setActiveAction(mnuMain->actions().constFirst());
        },
        Qt::QueuedConnection);
    execMenu(globalPos);
}

void Form1::execMenu(const QPoint &globalPos)
{
    // The focus comes back to the roster as the menu closes, before the
    // item chosen acts. The roster's row is said only when the menu closed
    // with no choice: an item says its own words, and its row said first,
    // just before the delete's question or the edit panel's news, would be
    // one more utterance for the same idol.
    lstIdol->holdFocusAnnouncement(true);
    if (mnuMain->exec(globalPos))
        lstIdol->dropFocusAnnouncement();
    else
        lstIdol->holdFocusAnnouncement(false);
}

void Form1::deleteIdol()
{
    if (selectedTableRow() == 0)
        return;
    const QString prompt = u'\'' + m_idols.field(selectedTableRow(), 1)
        + QStringLiteral("' 아이돌을 삭제합니다.\r\n\r\n계속 하시겠습니까?");
    QMessageBox box(QMessageBox::Question, QStringLiteral("아이돌 삭제"), prompt,
                    QMessageBox::Yes | QMessageBox::No, this);
    setKoreanButtonTexts(box);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    // The roster is said as the focus comes back to it once the answer has
    // been acted on: the idol selected after the delete, not the one deleted.
    lstIdol->holdFocusAnnouncement(true);
    const bool yes = execOverWindow(box, this) == QMessageBox::Yes;
    // The row selected now, which the modal box kept from changing.
    const qsizetype n = selectedTableRow();
    if (yes && n != 0)
        m_undo->remove(n);
    lstIdol->holdFocusAnnouncement(false);
}

void Form1::keepLoadedRow(qsizetype n)
{
    if (txtIndex->text() == QString::number(n))
        m_loadedRowGone = {n, m_idols.revision()};
}

void Form1::followLoadedRow(qsizetype changed, int shift)
{
    bool isNumber = false;
    const qsizetype loaded = txtIndex->text().toLongLong(&isNumber);
    // An undo that gives back the table as it was with the loaded idol in
    // it gives the panel its row back: Save stores over it again.
    if (!isNumber && shift > 0 && changed == m_loadedRowGone.row && m_idols.revision() == m_loadedRowGone.revision)
        txtIndex->setText(QString::number(changed));
    if (!isNumber || loaded < changed)
        return;
    if (shift < 0 && loaded == changed)
        txtIndex->clear();
    else
        txtIndex->setText(QString::number(loaded + shift));
}

void Form1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_session.windowShown();
}

void Form1::closeEvent(QCloseEvent *event)
{
    // A failed save whose box the user left for the window keeps it open,
    // with the session whole.
    if (m_session.windowClosing())
        event->accept();
    else
        event->ignore();
}
