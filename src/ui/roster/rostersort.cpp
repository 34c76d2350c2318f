#include "rostersort.h"

#include "idoltablemodel.h"
#include "permutationmodel.h"
#include "rosterheader.h"
#include "rosterorder.h"
#include "windowannouncer.h"

#include <QModelIndex>
#include <QString>
#include <QTableView>

RosterSort::RosterSort(QTableView *view, RosterHeader *header, IdolTableModel *model, QWidget *window)
    : QObject(window), m_view(view), m_header(header), m_model(model), m_window(window),
      m_order(new RosterOrder(model, this))
{
    connect(header, &RosterHeader::sortRequested, this, &RosterSort::request);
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
    if (index.model() == m_order->model())
        return m_order->model()->mapToSource(index).row() + 1;
    return index.row() + 1;
}

QModelIndex RosterSort::listIndex(qsizetype n) const
{
    return m_order->model()->mapFromSource(m_model->index(int(n - 1), 0));
}

int RosterSort::column() const
{
    return m_order->column();
}

Qt::SortOrder RosterSort::order() const
{
    return m_order->order();
}

void RosterSort::request(int column)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    int sortColumn = column;
    Qt::SortOrder order = Qt::AscendingOrder;
    if (column == m_order->column()) {
        if (m_order->order() == Qt::AscendingOrder)
            order = Qt::DescendingOrder;
        else
            sortColumn = -1;
    }
    m_order->sort(sortColumn, order);
    m_header->showSort(sortColumn, order);
    // The idol the user had is still in view, wherever it went.
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid())
        m_view->scrollTo(current);
    else
        m_view->scrollToTop();

    QString said = QStringLiteral("파일 순서로 되돌렸습니다");
    if (sortColumn >= 0) {
        const QString title = m_model->headerData(sortColumn, Qt::Horizontal).toString();
        said = title + (order == Qt::AscendingOrder ? QStringLiteral(" 오름차순으로 정렬했습니다")
                                                    : QStringLiteral(" 내림차순으로 정렬했습니다"));
    }
    WindowAnnouncer::announce(m_window, said);
}
