#ifndef ROSTERSORTMODEL_H
#define ROSTERSORTMODEL_H

#include "idolrecord.h"
#include "rostersortorder.h"

#include <QList>
#include <QMetaObject>
#include <QSortFilterProxyModel>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// The roster in the order of one column, for the list alone: the table and
// its file keep their own order, by RosterSortOrder's rules, stats read as
// numbers as the job fit check reads them. Column -1 is the file's order.
//
// Each row's sort value in each column is worked out once and kept until
// the row changes, so that sorting the largest roster asks for every field once;
// the rows are then ranked once by those values, and the sort itself
// compares ranks.
class RosterSortModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY(RosterSortModel)

public:
    explicit RosterSortModel(QObject *parent = nullptr);
    ~RosterSortModel() override;

    void setSourceModel(QAbstractItemModel *source) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    using Value = RosterSortOrder::Value;
    const Value &valueOf(int row) const;
    void rank(int column) const;
    void forgetAll();

    RosterSortOrder m_order;
    // The values of each column, by source row; m_values those of the
    // column sorted by.
    mutable std::array<std::vector<Value>, recordFieldCount> m_columns;
    mutable std::vector<Value> *m_values = nullptr;
    mutable int m_valueColumn = -1;
    // Each row's place among the values in ascending order, equal values
    // sharing one, and whether it is a number; valid while m_ranked.
    mutable std::vector<int> m_ranks;
    mutable std::vector<bool> m_numbers;
    mutable bool m_ranked = false;
    QList<QMetaObject::Connection> m_watching;
};

#endif // ROSTERSORTMODEL_H
