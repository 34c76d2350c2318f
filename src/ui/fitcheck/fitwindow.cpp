/*
 * Builds a window of two tabs, each a status line over a table, and keeps both in step with one
 * idol and one job. follow() hands the two subjects to the table models; a model's reset, or its
 * rows coming and going, leads to updateStatus(), which rewrites the labels and what the tables
 * say when empty. A row chosen in a table leaves as a signal of this window. Hiding the window
 * drops both subjects, so follow() has to be called again for the next opening.
 */
#include "fitwindow.h"

#include "fittablemodel.h"
#include "fittableview.h"
#include "idoltablemodel.h"
#include "windowaccessibility.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QShowEvent>
#include <QString>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString noIdolSaid = QStringLiteral("선택한 아이돌이 없습니다");
const QString noJobSaid = QStringLiteral("선택한 직업이 없습니다");

// The widest text of a result or a total the columns make room for.
const QString resultSample = QStringLiteral("(1000)");

// The page starts without a parent and passes to the tab widget with addTab(); its layout makes
// the label and the view, also made without parents, children of the page.
QWidget *tabPage(const QString &name, QLabel *status, FitTableView *view)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(status);
    layout->addWidget(view, 1);
    // A reader finds the table's scroll bars beside it, in the page, as in
    // the main window.
    page->setAccessibleName(name);
    WindowAccessibility::setRole(page, QAccessible::Grouping);
    WindowAccessibility::liftScrollBars(view);
    return page;
}

} // namespace

FitWindow::FitWindow(IdolTableModel &idols, const StatTable &jobs, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Window)
{
    setObjectName(QStringLiteral("fitWindow"));
    setWindowTitle(QStringLiteral("직업 적합표"));
    // The main window's closing ends the program, this window or not.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_jobsOfIdol = new FitTableModel(FitTableModel::Kind::JobsOfIdol, idols, jobs, this);
    m_idolsOfJob = new FitTableModel(FitTableModel::Kind::IdolsOfJob, idols, jobs, this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("fitTabs"));
    m_jobsStatus = new QLabel;
    m_jobsStatus->setObjectName(QStringLiteral("jobsStatus"));
    m_idolsStatus = new QLabel;
    m_idolsStatus->setObjectName(QStringLiteral("idolsStatus"));
    // Names from the records go into these labels, and QLabel's automatic format would show one
    // that looks like markup as rich text.
    for (QLabel *status : {m_jobsStatus, m_idolsStatus})
        status->setTextFormat(Qt::PlainText);
    m_jobsView = new FitTableView;
    m_jobsView->setObjectName(QStringLiteral("jobsOfIdolTable"));
    m_jobsView->setFitModel(m_jobsOfIdol);
    m_jobsView->setAccessibleName(QStringLiteral("아이돌별 직업 적합표"));
    m_idolsView = new FitTableView;
    m_idolsView->setObjectName(QStringLiteral("idolsOfJobTable"));
    m_idolsView->setFitModel(m_idolsOfJob);
    m_idolsView->setAccessibleName(QStringLiteral("직업별 아이돌 적합표"));
    m_tabs->addTab(tabPage(QStringLiteral("아이돌별"), m_jobsStatus, m_jobsView), QStringLiteral("아이돌별"));
    m_tabs->addTab(tabPage(QStringLiteral("직업별"), m_idolsStatus, m_idolsView), QStringLiteral("직업별"));
    WindowAccessibility::setRole(this, QAccessible::Window);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);

    for (FitTableView *view : {m_jobsView, m_idolsView}) {
        // The titles are measured through view->model(), so this comes after setFitModel().
        placeColumns(view);
        FitTableModel *model = view->fitModel();
        connect(model, &FitTableModel::modelReset, this, &FitWindow::updateStatus);
        connect(model, &FitTableModel::rowsInserted, this, &FitWindow::updateStatus);
        connect(model, &FitTableModel::rowsRemoved, this, &FitWindow::updateStatus);
    }
    // A row of 아이돌별 is the job list's entry of the same place.
    connect(m_jobsView, &FitTableView::rowChosen, this,
            [this](int row) { emit jobChosen(row); });
    // The view gives the model's row whatever the sort; tableRow() turns it into the roster's row,
    // and the job is the one the model holds at that moment.
    connect(m_idolsView, &FitTableView::rowChosen, this, [this](int row) {
        emit idolAndJobChosen(m_idolsOfJob->tableRow(row), m_idolsOfJob->jobRow());
    });
    // The signals have only now been connected, so the first texts are set directly, before the
    // label's height is measured below.
    updateStatus();

    // The columns whole beside the scroll bar, and a dozen rows.
    const int width = m_jobsView->horizontalHeader()->length() + 4 * style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int rowHeight = m_jobsView->verticalHeader()->defaultSectionSize();
    resize(width, m_tabs->tabBar()->sizeHint().height() + m_jobsStatus->sizeHint().height() + 16 * rowHeight);
}

void FitWindow::placeBesideMainWindow()
{
    // To the right of the main window where the screen has room, else to
    // its left, else over it from the screen's left edge.
    const QWidget *main = parentWidget();
    const QScreen *screen = main->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QRect beside = main->frameGeometry();
    const int gap = fontMetrics().height();
    // right() is the last pixel inside a rectangle, hence the + 1. With the main window 500 wide
    // at 100 and a gap of 16, x is 599 + 1 + 16 = 616. A window 600 wide would end at 1216, too
    // far for a screen 1024 wide from 0; the left side gives 100 - 16 - 600 = -516, which becomes
    // 0.
    QPoint place(beside.right() + 1 + gap, beside.top());
    if (place.x() + frameGeometry().width() > room.right() + 1)
        place.setX(beside.left() - gap - frameGeometry().width());
    if (place.x() < room.left())
        place.setX(room.left());
    // clamp() needs an upper bound no lower than its lower one. On a screen 1040 high from 0, a
    // window 700 high is placed at 340 at most; one 1200 high would give -160, which the inner
    // max() makes 0.
    place.setY(std::clamp(place.y(), room.top(), std::max(room.top(), room.bottom() + 1 - frameGeometry().height())));
    move(place);
}

void FitWindow::placeColumns(FitTableView *view)
{
    const QFontMetrics metrics(view->font());
    // Room on each side of a text, and for the header's sort mark.
    const int padding = 2 * metrics.averageCharWidth();
    const int result = metrics.horizontalAdvance(resultSample) + padding;
    QHeaderView *header = view->horizontalHeader();
    // Widths come from titles and sample texts, not from the rows, so new rows leave them alone.
    // With a padding of 14, a title 40 wide asks for 68 and a result 45 wide for 59: the column
    // gets 68.
    for (int column = 0; column < FitTableModel::columnTotal; ++column) {
        const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
        int width = std::max(result, metrics.horizontalAdvance(title) + 2 * padding);
        if (column == int(FitTableModel::Column::Name))
            width = std::max(width, metrics.horizontalAdvance(QStringLiteral("한별 똠방각하 가요제")) + padding);
        else if (column == int(FitTableModel::Column::Verdict))
            width = std::max(width, metrics.horizontalAdvance(QStringLiteral("비교할 수 없음")) + padding);
        header->resizeSection(column, width);
    }
}

void FitWindow::follow(const QPersistentModelIndex &idol, qsizetype jobRow)
{
    m_jobsOfIdol->setIdol(idol);
    m_idolsOfJob->setJob(jobRow);
    updateStatus();
}

// Both texts are worked out afresh whichever model changed: no subject, a subject without rows, or
// a subject with its row count.
void FitWindow::updateStatus()
{
    QString jobs = noIdolSaid;
    if (m_jobsOfIdol->hasSubject()) {
        jobs = m_jobsOfIdol->rowCount() == 0
            ? QStringLiteral("%1 (%2): 이 분야의 직업이 없습니다")
                  .arg(m_jobsOfIdol->subjectName(), m_jobsOfIdol->category())
            : QStringLiteral("%1 (%2): 직업 %3개")
                  .arg(m_jobsOfIdol->subjectName(), m_jobsOfIdol->category())
                  .arg(m_jobsOfIdol->rowCount());
    }
    QString idols = noJobSaid;
    if (m_idolsOfJob->hasSubject()) {
        idols = m_idolsOfJob->rowCount() == 0
            ? QStringLiteral("%1 (%2): 이 분야의 아이돌이 없습니다")
                  .arg(m_idolsOfJob->subjectName(), m_idolsOfJob->category())
            : QStringLiteral("%1 (%2): 아이돌 %3명")
                  .arg(m_idolsOfJob->subjectName(), m_idolsOfJob->category())
                  .arg(m_idolsOfJob->rowCount());
    }
    m_jobsStatus->setText(jobs);
    m_idolsStatus->setText(idols);
    m_jobsView->setEmptySaid(jobs);
    m_idolsView->setEmptySaid(idols);
}

void FitWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored, and
    // neither places the window nor moves the focus. m_placed stays set, so a later opening does
    // not place it again.
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        placeBesideMainWindow();
    }
    // Opened, the keyboard starts in the table of the tab in view.
    if (!event->spontaneous() && !isAncestorOf(focusWidget()))
        (m_tabs->currentIndex() == 0 ? m_jobsView : m_idolsView)->setFocus(Qt::OtherFocusReason);
}

void FitWindow::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is ignored; Escape with Ctrl, Shift or another modifier goes on to QWidget.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FitWindow::hideEvent(QHideEvent *event)
{
    // Minimizing sends a spontaneous hide, after which the window still follows its idol and job.
    QWidget::hideEvent(event);
    // Closed, the window follows nothing and costs the roster's changes
    // nothing; opened again, it is told what the main window shows.
    if (!event->spontaneous())
        follow(QPersistentModelIndex(), 0);
}
