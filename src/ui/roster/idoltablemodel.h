#ifndef IDOLTABLEMODEL_H
#define IDOLTABLEMODEL_H

#include "recordtable.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

// The roster as the list view sees it: reads the window's IdolTable in place,
// so a large roster costs no second copy, and reports every change so the
// view updates the one row concerned.
class IdolTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(IdolTableModel)

public:
    explicit IdolTableModel(IdolTable &table, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

    const IdolTable &table() const { return m_table; }

    // A row's place as a reader hears it, "3명 중 1번째", from 0: what a
    // row's header tells a reader that asks where the keyboard is.
    static QString placeSaid(int rows, int row);

    // Row numbers are the table's, from 1.
    qsizetype appendRecord(const IdolRecord &record);
    void setRecord(qsizetype n, const IdolRecord &record);
    void removeRecord(qsizetype n);

    // For undo and redo: a row as the table stores it, its bytes included,
    // put back with the revision the table had with it.
    IdolTable::StoredRow storedRow(qsizetype n) const { return m_table.storedRow(n); }
    void insertStoredRow(qsizetype n, const IdolTable::StoredRow &row, quint64 revision);
    void setStoredRow(qsizetype n, const IdolTable::StoredRow &row, quint64 revision);
    void removeRecord(qsizetype n, quint64 revision);

private:
    IdolTable &m_table;
    QStringList m_headers;
};

#endif // IDOLTABLEMODEL_H
