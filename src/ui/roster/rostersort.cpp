/*
 * Lets a table view read the roster through the order's permutation model, and converts between an
 * index of the list, counted from 0, and a row number of the table, counted from 1.
 */
#include "rostersort.h"

#include "headersort.h"
#include "idoltablemodel.h"
#include "permutationmodel.h"
#include "rosterheader.h"
#include "rosterorder.h"

#include <QModelIndex>
#include <QTableView>

RosterSort::RosterSort(QTableView *view, RosterHeader *header, IdolTableModel *model, QWidget *window)
    : QObject(window), m_view(view), m_model(model), m_order(new RosterOrder(model, this))
{
    // The header's clicks sort the list; the order owns it.
    new HeaderSort(view, header, m_order, window);
}

void RosterSort::showRoster()
{
    m_view->setModel(m_order->model());
    m_order->beginKeys();
}

qsizetype RosterSort::tableRow(const QModelIndex &index) const
{
    if (!index.isValid())
        return 0;
    // Sorted, row 0 of the list may show source row 6, which is table row 7.
    if (index.model() == m_order->model())
        return m_order->model()->mapToSource(index).row() + 1;
    return index.row() + 1;
}

QModelIndex RosterSort::listIndex(qsizetype n) const
{
    return m_order->model()->mapFromSource(m_model->index(int(n - 1), 0));
}
