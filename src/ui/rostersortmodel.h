#ifndef ROSTERSORTMODEL_H
#define ROSTERSORTMODEL_H

#include <QCollator>
#include <QSortFilterProxyModel>

#include <optional>
#include <vector>

// The roster in the order of one column, for the list alone: the table and
// its file keep their own order. Names and categories go by Korean
// collation; stats as numbers, read as the job fit check reads them, with
// every text that is no number after all numbers, in either direction.
// Rows of equal value keep the file's order. Column -1 is the file's order.
//
// Each row's sort value is worked out once per column and kept until the
// row changes, so that sorting the largest roster asks for every field once.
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
    struct Value
    {
        bool known = false;
        std::optional<double> number;
        std::optional<QCollatorSortKey> text;
    };
    const Value &valueOf(const QModelIndex &sourceIndex) const;
    void forgetAll();

    QCollator m_collator;
    mutable std::vector<Value> m_values;
    mutable int m_valueColumn = -1;
    QList<QMetaObject::Connection> m_watching;
};

#endif // ROSTERSORTMODEL_H
