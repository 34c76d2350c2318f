#include "headersort.h"

#include "permutationmodel.h"
#include "rosterheader.h"
#include "tableorder.h"
#include "windowannouncer.h"

#include <QAbstractItemModel>
#include <QModelIndex>
#include <QString>
#include <QTableView>
#include <QVariant>

HeaderSort::HeaderSort(QTableView *view, RosterHeader *header, TableOrder *order, QWidget *speaker)
    : QObject(order), m_view(view), m_header(header), m_tableOrder(order), m_speaker(speaker)
{
    connect(header, &RosterHeader::sortRequested, this, &HeaderSort::request);
    // A reset of the table forgets the order; the list keeps the one its
    // header shows, once the permutation and everything reading it have
    // taken the reset, which they were told of first.
    const auto sortedAgain = [this] {
        if (m_column >= 0 && m_tableOrder->column() != m_column)
            m_tableOrder->sort(m_column, m_order);
    };
    QAbstractItemModel *table = order->model()->sourceModel();
    connect(table, &QAbstractItemModel::modelReset, this, sortedAgain);
    connect(table, &QAbstractItemModel::layoutChanged, this, sortedAgain);
}

void HeaderSort::sortAgain()
{
    m_tableOrder->sort(m_column, m_order);
}

void HeaderSort::request(int column)
{
    const QAbstractItemModel *shown = m_tableOrder->model();
    if (column < 0 || column >= shown->columnCount())
        return;
    if (column != m_column) {
        m_column = column;
        m_order = Qt::AscendingOrder;
    } else if (m_order == Qt::AscendingOrder) {
        m_order = Qt::DescendingOrder;
    } else {
        m_column = -1;
        m_order = Qt::AscendingOrder;
    }
    m_tableOrder->sort(m_column, m_order);
    m_header->showSort(m_column, m_order);
    // The row the user had is still in view, wherever it went.
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid())
        m_view->scrollTo(current);
    else
        m_view->scrollToTop();

    QString said = QStringLiteral("파일 순서로 되돌렸습니다");
    if (m_column >= 0) {
        const QString title = shown->headerData(m_column, Qt::Horizontal).toString();
        said = title + (m_order == Qt::AscendingOrder ? QStringLiteral(" 오름차순으로 정렬했습니다")
                                                      : QStringLiteral(" 내림차순으로 정렬했습니다"));
    }
    WindowAnnouncer::announce(m_speaker, said);
}
