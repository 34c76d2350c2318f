#include "form1.h"

#include "borderedlabel.h"
#include "boxborder.h"
#include "fieldbox.h"
#include "fieldhint.h"
#include "fitwindow.h"
#include "idollistview.h"
#include "idoltablemodel.h"
#include "joblistmodel.h"
#include "jobfit.h"
#include "koreantexts.h"
#include "recordcolumns.h"
#include "rosterheader.h"
#include "rostersort.h"
#include "rosterundo.h"
#include "session.h"
#include "showntext.h"
#include "statnames.h"
#include "windowaccessibility.h"
#include "windowannouncer.h"
#include "windowbox.h"
#include "windowicon.h"
#include "windowlayout.h"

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
#include <QKeySequence>
#include <QHeaderView>
#include <QItemSelectionModel>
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

using WindowLayout::Control;
using WindowLayout::Placement;
using WindowLayout::placement;

// The window is laid out in twips. Its scale is given as the client's width
// in pixels: 497 is 15 twips a pixel, which Qt's logical pixels keep on
// high-DPI screens; a larger desktop font widens the client, and every
// place, size and column grows in proportion.
int toPixels(int twips, int width)
{
    return twipsToPixels(twips, width, WindowLayout::clientWidth);
}

QSize sizeInPixels(const Placement &place, int width)
{
    return QSize(toPixels(place.width, width), toPixels(place.height, width));
}

QRect toPixels(const Placement &place, int width)
{
    return QRect(QPoint(toPixels(place.left, width), toPixels(place.top, width)), sizeInPixels(place, width));
}

const QString formTitle = QStringLiteral("StarLoom V.2 - for QZ.");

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
static_assert(Form1::captionCount == WindowLayout::captionCount);

const std::array<QString, Form1::captionCount> captions = [] {
    std::array<QString, Form1::captionCount> texts;
    for (int k = 0; k < statCount; ++k) {
        texts[size_t(resultCaption(k))] = statNames()[size_t(k)];
        texts[size_t(editCaption(k))] = statNames()[size_t(k)];
    }
    texts[size_t(nameCaption)] = QStringLiteral("아이돌명");
    return texts;
}();

const std::array<QString, recordFieldCount> idolHeaders = [] {
    std::array<QString, recordFieldCount> texts;
    texts[size_t(columnIndex(IdolColumn::Name))] = QStringLiteral("아이돌명");
    texts[size_t(columnIndex(IdolColumn::Category))] = QStringLiteral("직업");
    for (int k = 0; k < statCount; ++k)
        texts[size_t(columnIndex(statColumn<IdolColumn>(k)))] = statNames()[size_t(k)];
    return texts;
}();

const std::array<QString, 3> categories = {
    QStringLiteral("가수"), QStringLiteral("연기"), QStringLiteral("MC"),
};

// A line with the tallest shapes the window's texts have: Hangul syllables
// with a final consonant, Latin capitals and descenders, digits, parentheses.
const QString fitSample = QStringLiteral("한별 똠방각하 외국어 Agjpqy(100)-88");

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

QComboBox *pickList(QWidget *parent, QStyle *style)
{
    auto *combo = new QComboBox(parent);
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
    m_sort->showRoster();
    SetDefault();
    setBrowseMode();
    lstIdol->setFocus();
}

Form1::~Form1() = default;

LayoutFit Form1::layoutFit(const QFont &desktopFont)
{
    // Every caption in its own place; a line of record text within a
    // caption's height and the inside of a bordered label.
    FitDemands demands{WindowLayout::clientWidth, WindowLayout::unscaledWidth, {}, nameCaption, {}, fitSample};
    for (int i = 0; i < int(captions.size()); ++i) {
        const Placement &place = placement(WindowLayout::lbl(i));
        demands.captions.append({captions[i], place.width, place.height});
    }
    Q_ASSERT(captions[demands.inkCaption] == QStringLiteral("아이돌명"));
    for (const Control label : {Control::lblName, WindowLayout::lblStat(0)})
        demands.lineBoxes.append({placement(label).height, BorderedLabel::borderWidth});
    return fitLayout(desktopFont, demands);
}

QString Form1::title()
{
    return formTitle;
}

int Form1::browseHeight() const
{
    return toPixels(WindowLayout::browseClientHeight, m_clientWidth);
}

int Form1::editHeight() const
{
    return toPixels(WindowLayout::editClientHeight, m_clientWidth);
}

void Form1::createControls()
{
    m_idolModel = new IdolTableModel(m_session.idols(), this);
    m_jobModel = new JobListModel(m_stats, this);

    // The frame is made first so that the panel's controls lie above it.
    Shape1 = place(new OutlineFrame(this), Control::Shape1);
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

    lstIdol = place(new IdolListView(this), Control::lstIdol);
    // Its frame keeps four sides on a screen scaled by a fraction.
    auto *rosterStyle = new OutlineFrameStyle;
    rosterStyle->setParent(lstIdol);
    lstIdol->setStyle(rosterStyle);

    cmdAdd = place(new QPushButton(QStringLiteral("아이돌 추가"), this), Control::cmdAdd);

    lblName = place(new BorderedLabel(this), Control::lblName);
    for (int i = 0; i < int(lbl.size()); ++i) {
        lbl[i] = place(new QLabel(captions[i], this), WindowLayout::lbl(i));
        lbl[i]->setAlignment(Qt::AlignCenter);
    }

    QStyle *const listStyle = dropDownBelowStyle(this);
    cmbIndex = place(pickList(this, listStyle), Control::cmbIndex);
    cmbIndex->setModel(m_jobModel);

    for (int i = 0; i < int(lblStat.size()); ++i)
        lblStat[i] = place(new BorderedLabel(this), WindowLayout::lblStat(i));

    txtName = place(new FieldBox(this), Control::txtName);
    for (int i = 0; i < int(txtStat.size()); ++i)
        txtStat[i] = place(new FieldBox(this), WindowLayout::txtStat(i));

    cmbSet = place(pickList(this, listStyle), Control::cmbSet);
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
    txtIndex = place(new QLineEdit(this), Control::txtIndex);
    txtIndex->setAlignment(Qt::AlignCenter);
    txtIndex->setFocusPolicy(Qt::NoFocus);
    txtIndex->setVisible(false);

    cmdSave = place(new QPushButton(QStringLiteral("저장(&S)"), this), Control::cmdSave);

    // Made last, so that it lies above every other control.
    lblHint = place(new FieldHint(this), Control::lblHint);

    // The context menu of the roster; the window has no menu bar.
    mnuMain = new QMenu(QStringLiteral("메뉴"), this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    // A pop-up window of its own, which does not take the window's font.
    mnuMain->setFont(font());
    mnuModify = mnuMain->addAction(QStringLiteral("아이돌 수정(&M)"));
    mnuModify->setObjectName(QStringLiteral("mnuModify"));
    mnuDel = mnuMain->addAction(QStringLiteral("아이돌 삭제(&D)"));
    mnuDel->setObjectName(QStringLiteral("mnuDel"));
    // The menu's one way to the fit window, whose shortcut works anywhere
    // in the window.
    mnuFit = mnuMain->addAction(QStringLiteral("직업 적합표(&J)"));
    mnuFit->setObjectName(QStringLiteral("mnuFit"));
    mnuFit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    mnuFit->setShortcutContext(Qt::WindowShortcut);
    addAction(mnuFit);

    // Made with the roster's model, before the list reads it: the fit
    // window's rows follow a change before the list tells of it.
    m_fitWindow = new FitWindow(*m_idolModel, m_stats, this);

    m_undo = new RosterUndo(*m_idolModel, this);
    m_undo->watchEditBox(txtName);
    for (FieldBox *box : txtStat)
        m_undo->watchEditBox(box);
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
    // After the window's own watchers of the roster, as the list hears of a
    // change after them.
    m_sort = new RosterSort(lstIdol, static_cast<RosterHeader *>(lstIdol->horizontalHeader()), m_idolModel, this);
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
    connect(mnuFit, &QAction::triggered, this, &Form1::openFitWindow);
    connect(m_fitWindow, &FitWindow::jobChosen, this, &Form1::chooseJob);
    connect(m_fitWindow, &FitWindow::idolAndJobChosen, this, &Form1::chooseIdolAndJob);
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

template <typename Widget>
Widget *Form1::place(Widget *widget, WindowLayout::Control control)
{
    widget->setObjectName(WindowLayout::controlName(control));
    m_placed[size_t(control)] = widget;
    return widget;
}

void Form1::placeControls()
{
    for (const Placement &place : WindowLayout::placements) {
        QWidget *control = m_placed[size_t(place.control)];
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
    using WindowLayout::unscaledWidth;
    for (int section = 0; section < recordFieldCount; ++section)
        m_idolModel->setHeaderData(section, Qt::Horizontal, idolHeaders[size_t(section)]);
    for (int k = 0; k < statCount; ++k)
        lstIdol->setColumnWidth(columnIndex(statColumn<IdolColumn>(k)),
                                toPixels(WindowLayout::statColumnWidth, m_clientWidth));
    // The name and category columns keep the style's width, in proportion
    // to the layout.
    const QList<int> unsized = {columnIndex(IdolColumn::Name), columnIndex(IdolColumn::Category)};
    if (m_clientWidth != unscaledWidth) {
        QHeaderView *header = lstIdol->horizontalHeader();
        const qint64 unscaled = header->defaultSectionSize();
        for (const int section : unsized)
            header->resizeSection(section, int((2 * unscaled * m_clientWidth + unscaledWidth) / (2 * unscaledWidth)));
    }
    // The two columns without a width of their own make room for the
    // vertical scroll bar.
    lstIdol->setNarrowingColumns(unsized);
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
    showFit();
}

void Form1::followSelection()
{
    showIdol(selectedTableRow(), false);
    showFit();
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
    m_shownIdol = QPersistentModelIndex(m_idolModel->index(int(n - 1), columnIndex(IdolColumn::Name)));
    m_shownIdolChanged = false;
    lblName->showText(ShownText::ofField(m_idols, n, IdolColumn::Name));
    QList<qsizetype> jobs = listJobRows(m_stats, m_idols.field(n, IdolColumn::Category));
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
    const qsizetype job = findIndex(m_stats, m_stats.field(m_jobModel->jobRow(entry), JobColumn::Job));
    // A title that no row carries leaves the labels as they are.
    if (job == 0)
        return false;
    const StatResults results = compareStats(m_idols, n, m_stats, job);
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
    showFit();
}

qsizetype Form1::chosenJobRow() const
{
    const int entry = cmbIndex->currentIndex();
    if (!m_shownIdol.isValid() || entry < 0 || entry >= m_jobModel->rowCount())
        return 0;
    return m_jobModel->jobRow(entry);
}

void Form1::showFit()
{
    if (!m_fitHeld && m_fitWindow->isVisible())
        m_fitWindow->follow(m_shownIdol, chosenJobRow());
}

void Form1::openFitWindow()
{
    m_fitWindow->follow(m_shownIdol, chosenJobRow());
    m_fitWindow->show();
    m_fitWindow->raise();
    m_fitWindow->activateWindow();
}

void Form1::chooseJob(int entry)
{
    if (entry < 0 || entry >= m_jobModel->rowCount())
        return;
    cmbIndex->setCurrentIndex(entry);
    compareWithJob(entry);
}

void Form1::chooseIdolAndJob(qsizetype n, qsizetype jobRow)
{
    if (n < 1 || n > m_idols.count())
        return;
    m_fitHeld = true;
    const QModelIndex row = m_sort->listIndex(n);
    lstIdol->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lstIdol->scrollTo(row);
    showSelectedIdol();
    m_fitHeld = false;
    const int entry = int(m_jobModel->rows().indexOf(jobRow));
    if (entry >= 0)
        chooseJob(entry);
    else
        showFit();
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
        WindowAnnouncer::announce(cmbIndex, resultsSaid(job));
}

void Form1::sayCategory(int entry)
{
    // Qt tells a closed list's new entry by a change of its name, which Orca
    // drops for a drop-down list; the entry is said as the job list's is.
    if (entry >= 0 && !WindowAccessibility::pickedInOpenList(cmbSet))
        WindowAnnouncer::announce(cmbSet, cmbSet->itemText(entry));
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
    WindowAnnouncer::announce(this, QStringLiteral("아이돌 편집: 새 아이돌"));
}

void Form1::modifyIdol()
{
    const qsizetype n = selectedTableRow();
    if (n == 0)
        return;
    // A field too long to edit is never decoded unless it is saved changed.
    const std::array<FieldText, recordFieldCount> texts = m_idols.fieldTexts(n);
    txtName->setField(texts[size_t(columnIndex(IdolColumn::Name))]);
    for (int k = 0; k < int(txtStat.size()); ++k)
        txtStat[k]->setField(texts[size_t(columnIndex(statColumn<IdolColumn>(k)))]);
    const QString category = texts[size_t(columnIndex(IdolColumn::Category))].text();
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
    WindowAnnouncer::announce(this, QStringLiteral("아이돌 편집: ") + ShownText::ofField(m_idols, n, IdolColumn::Name));
}

bool Form1::panelHolds(qsizetype n) const
{
    const std::array<FieldText, recordFieldCount> texts = m_idols.fieldTexts(n);
    const auto holds = [&](const FieldBox *box, IdolColumn column) {
        // A field held undecoded is the row's own when it is its very field.
        if (box->heldFieldText().sameAs(texts[size_t(columnIndex(column))]))
            return true;
        return m_idols.fieldIs(n, column, box->field());
    };
    if (!holds(txtName, IdolColumn::Name) || !m_idols.fieldIs(n, IdolColumn::Category, chosenCategory()))
        return false;
    for (int k = 0; k < int(txtStat.size()); ++k) {
        if (!holds(txtStat[k], statColumn<IdolColumn>(k)))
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
    const Placement &hintBand = WindowLayout::hintBand;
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
    const QString prompt = u'\'' + m_idols.field(selectedTableRow(), IdolColumn::Name)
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
    if (m_session.windowClosing()) {
        event->accept();
        m_fitWindow->close();
    } else {
        event->ignore();
    }
}
