#ifndef CATEGORYROWS_H
#define CATEGORYROWS_H

#include "recordtable.h"

#include <QList>
#include <QString>

// The rows of a table whose category is one text, in order, kept with the
// table's revision: asked again for the same category of the same table
// unchanged, as when another job of the category is chosen or a closed
// window opens again, it gives the rows without a pass over the table.
template <typename Table>
class CategoryRows
{
public:
    QList<qsizetype> rowsOf(const Table &table, const QString &category)
    {
        if (m_table != &table || m_revision != table.revision() || m_category != category) {
            m_rows = table.rowsWith(Table::Column::Category, category);
            m_table = &table;
            m_revision = table.revision();
            m_category = category;
        }
        return m_rows;
    }

private:
    const Table *m_table = nullptr;
    quint64 m_revision = 0;
    QString m_category;
    QList<qsizetype> m_rows;
};

#endif // CATEGORYROWS_H
