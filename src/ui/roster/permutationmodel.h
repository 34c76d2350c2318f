#ifndef PERMUTATIONMODEL_H
#define PERMUTATIONMODEL_H

#include <QAbstractProxyModel>
#include <QList>
#include <QMetaObject>
#include <QModelIndex>
#include <QVariant>

#include <functional>
#include <vector>

// A flat table in an order given from outside: a list of the source's rows,
// each once, that the view reads through without a copy of the table. A new
// order is one layout change, persistent indexes moved with their rows, so
// the selection, the current index and a screen reader's table follow the
// rows. No order is the source's own.
//
// While in an order, a row that arrives or changes goes where the order's
// owner says (setRowBefore), so the order stays whole without sorting again.
class PermutationModel : public QAbstractProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY(PermutationModel)

public:
    explicit PermutationModel(QObject *parent = nullptr);
    ~PermutationModel() override;

    void setSourceModel(QAbstractItemModel *source) override;

    // order[row] is the source row shown at row, every source row once;
    // empty for the source's own order.
    void setOrder(std::vector<int> order);
    bool isOrdered() const { return m_ordered; }
    // Whether source row a goes before source row b in the order; asked
    // only while there is one, after the rows' new data are known.
    void setRowBefore(std::function<bool(int a, int b)> before) { m_before = std::move(before); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    // Columns are the source's own, with or without rows.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

private:
    int sourceRow(int row) const { return m_ordered ? m_rows[size_t(row)] : row; }
    int rowOf(int sourceRow) const
    {
        if (!m_ordered)
            return sourceRow;
        return sourceRow >= 0 && sourceRow < int(m_places.size()) ? m_places[size_t(sourceRow)] : -1;
    }
    void placeAll();
    // Row at the place the order gives source row, m_rows without it.
    int placeFor(int sourceRow) const;
    void sourceRowsInserted(int first, int last);
    void sourceRowsAboutToBeRemoved(int first, int last);
    void sourceRowsRemoved(int first, int last);
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    bool m_ordered = false;
    // The source row at each row, and the row of each source row; used
    // while m_ordered.
    std::vector<int> m_rows;
    std::vector<int> m_places;
    std::function<bool(int, int)> m_before;
    QList<QMetaObject::Connection> m_watching;
};

#endif // PERMUTATIONMODEL_H
