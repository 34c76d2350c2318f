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

void IdolListView::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    emit mouseDown(event->button(), event->globalPosition().toPoint());
}
