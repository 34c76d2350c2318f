#include "idollistview.h"

#include <QHeaderView>
#include <QMouseEvent>

IdolListView::IdolListView(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab leaves the roster for the job list, as in every other control,
    // instead of walking the cells of every row first.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Rows of one height and columns the user sizes: nothing has to be
    // measured per row, so a roster of any length opens at once.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
}

namespace {

bool selectsRows(Qt::MouseButton button)
{
    return button == Qt::LeftButton || button == Qt::RightButton;
}

} // namespace

void IdolListView::mousePressEvent(QMouseEvent *event)
{
    if (selectsRows(event->button()))
        QTableView::mousePressEvent(event);
    else
        event->accept();
    emit mouseDown(event->button(), event->globalPosition().toPoint());
}

void IdolListView::mouseMoveEvent(QMouseEvent *event)
{
    // The view would select every row the pointer crosses while a button
    // is down; the selection stays on the row that was pressed.
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void IdolListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (selectsRows(event->button()))
        QTableView::mouseReleaseEvent(event);
    else
        event->accept();
}

void IdolListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        QTableView::mouseDoubleClickEvent(event);
    else if (event->button() == Qt::RightButton)
        mousePressEvent(event);
    else
        event->accept();
}
