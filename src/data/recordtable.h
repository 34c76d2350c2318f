#ifndef RECORDTABLE_H
#define RECORDTABLE_H

#include "idolrecord.h"
#include "statrecord.h"

#include <QList>

#include <atomic>

// An ordered table of records, numbered from 1 without gaps. A table holds
// every row it is given; row numbers use qsizetype, never a 16-bit counter.
template <typename Record>
class RecordTable
{
public:
    using RecordType = Record;

    qsizetype count() const { return m_rows.size(); }

    // 1 <= n <= count(). Taking a row to change counts as a change.
    Record &row(qsizetype n)
    {
        Q_ASSERT(n >= 1 && n <= count());
        touch();
        return m_rows[n - 1];
    }
    const Record &row(qsizetype n) const
    {
        Q_ASSERT(n >= 1 && n <= count());
        return m_rows[n - 1];
    }

    // Adds a row of seven empty fields after the last one; its number is the
    // former count + 1. The reference holds until the table next changes.
    Record &append()
    {
        touch();
        m_rows.emplace_back();
        return m_rows.back();
    }

    // Changes whenever the table may have changed; a copy of a table has the
    // revision of its original, so a table given back its old rows is
    // unchanged.
    quint64 revision() const { return m_revision; }

    void reserve(qsizetype size) { m_rows.reserve(size); }

    friend bool operator==(const RecordTable &a, const RecordTable &b) { return a.m_rows == b.m_rows; }
    friend bool operator!=(const RecordTable &a, const RecordTable &b) { return !(a == b); }

protected:
    void touch()
    {
        static std::atomic<quint64> lastRevision{0};
        m_revision = ++lastRevision;
    }

    QList<Record> m_rows;
    quint64 m_revision = 0;
};

class StatTable : public RecordTable<StatRecord>
{
};

class IdolTable : public RecordTable<IdolRecord>
{
public:
    // 1 <= n <= count(); the rows after n move up by one.
    void remove(qsizetype n)
    {
        Q_ASSERT(n >= 1 && n <= count());
        touch();
        m_rows.removeAt(n - 1);
    }
};

#endif // RECORDTABLE_H
