#ifndef ROSTERSORTMODEL_H
#define ROSTERSORTMODEL_H

#include "idolrecord.h"

#include <QCollator>
#include <QList>
#include <QMetaObject>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

// The roster in the order of one column, for the list alone: the table and
// its file keep their own order. Names and categories go by Korean
// collation; stats as numbers, read as the job fit check reads them, with
// every text that is no number after all numbers, in either direction.
// Rows of equal value keep the file's order. Column -1 is the file's order.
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
    // A row's header tells a reader the row's place in this order.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    struct Value
    {
        bool known = false;
        std::optional<double> number;
        std::optional<QCollatorSortKey> text;
        // The text itself, where sort keys cannot be trusted.
        QString plain;
    };
    const Value &valueOf(int row) const;
    bool ascending(const Value &a, const Value &b) const;
    void rank(int column) const;
    void forgetAll();

    QCollator m_collator;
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
