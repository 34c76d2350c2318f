/*
 * Turns sort requests from the header into an order for the list and tells the user the result.
 * request() steps the column and order through their cycle, has readThroughSortModel() put the
 * sort model between table and view the first time, then sorts, marks the header and scrolls.
 * tableRow() and listIndex() translate between list indexes and table rows counted from 1,
 * whichever of the two models the view reads.
 */
#include "rostersort.h"

#include "idoltablemodel.h"
#include "rosterheader.h"
#include "windowannouncer.h"
#include "rostersortmodel.h"

#include <QItemSelectionModel>
#include <QModelIndex>
#include <QString>
#include <QTableView>

#include <cstddef>
#include <vector>

// The window owns this object, which owns the sort model; the sort model has no source until the
// first request.
RosterSort::RosterSort(QTableView *view, RosterHeader *header, IdolTableModel *model, QWidget *window)
    : QObject(window), m_view(view), m_header(header), m_model(model), m_window(window),
      m_sortModel(new RosterSortModel(this))
{
    connect(header, &RosterHeader::sortRequested, this, &RosterSort::request);
}

qsizetype RosterSort::tableRow(const QModelIndex &index) const
{
    if (!index.isValid())
        return 0;
    // The index's own model decides, not the view's: source row 4 shown at the top of a sorted
    // list gives 5.
    if (index.model() == m_sortModel)
        return m_sortModel->mapToSource(index).row() + 1;
    return index.row() + 1;
}

QModelIndex RosterSort::listIndex(qsizetype n) const
{
    const QModelIndex source = m_model->index(int(n - 1), 0);
    return m_view->model() == m_sortModel ? m_sortModel->mapFromSource(source) : source;
}

void RosterSort::readThroughSortModel()
{
    if (m_view->model() == m_sortModel)
        return;
    m_sortModel->setSourceModel(m_model);
    // A new model gives the header new sections and the list a new
    // selection: the widths, the selected idol and the keyboard's row stay.
    std::vector<int> widths;
    for (int c = 0; c < m_header->count(); ++c)
        widths.push_back(m_header->sectionSize(c));
    // Taken before setModel(), which puts a new selection model in the view and leaves the old one
    // to be deleted here.
    QItemSelectionModel *old = m_view->selectionModel();
    const QModelIndexList selected = old ? old->selectedRows() : QModelIndexList();
    const QModelIndex current = m_view->currentIndex();
    m_view->setModel(m_sortModel);
    if (old)
        old->deleteLater();
    for (int c = 0; c < int(widths.size()) && c < m_header->count(); ++c)
        m_header->resizeSection(c, widths[size_t(c)]);
    QItemSelectionModel *now = m_view->selectionModel();
    // NoUpdate moves the current cell without selecting it, so the loop below alone restores the
    // selection.
    if (current.isValid())
        now->setCurrentIndex(m_sortModel->mapFromSource(current), QItemSelectionModel::NoUpdate);
    for (const QModelIndex &row : selected)
        now->select(m_sortModel->mapFromSource(row), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void RosterSort::request(int column)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    // Column 2 asked for three times goes 2 ascending, 2 descending, then -1, which the proxy's
    // sort takes as the source order.
    if (column != m_column) {
        m_column = column;
        m_order = Qt::AscendingOrder;
    } else if (m_order == Qt::AscendingOrder) {
        m_order = Qt::DescendingOrder;
    } else {
        m_column = -1;
        m_order = Qt::AscendingOrder;
    }
    readThroughSortModel();
    m_sortModel->sort(m_column, m_order);
    m_header->showSort(m_column, m_order);
    // The idol the user had is still in view, wherever it went.
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid())
        m_view->scrollTo(current);
    else
        m_view->scrollToTop();

    QString said = QStringLiteral("파일 순서로 되돌렸습니다");
    if (m_column >= 0) {
        const QString title = m_model->headerData(m_column, Qt::Horizontal).toString();
        said = title + (m_order == Qt::AscendingOrder ? QStringLiteral(" 오름차순으로 정렬했습니다")
                                                      : QStringLiteral(" 내림차순으로 정렬했습니다"));
    }
    WindowAnnouncer::announce(m_window, said);
}
