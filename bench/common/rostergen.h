#ifndef ROSTERGEN_H
#define ROSTERGEN_H

// Record files of any length for the benchmarks, made of the kind of Korean
// text players type: every job and every idol in one category, the worst
// case for the job list, and job titles that never repeat, so choosing a job
// has to search the table.

#include "recordset.h"
#include "recordformat.h"
#include "recordtable.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <array>
#include <cstdint>

namespace RosterGen {

inline const QString category = QStringLiteral("가수");

// A small fixed generator, so every run writes the same files.
class Sequence
{
public:
    std::uint32_t next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    int stat() { return 10 + int(next() % 81); }
    template <typename List>
    const QString &pick(const List &list) { return list[next() % list.size()]; }

private:
    std::uint32_t m_state = 20240601u;
};

inline StatTable jobs(qsizetype rows)
{
    static const std::array<QString, 12> places = {
        QStringLiteral("신인"), QStringLiteral("주말"), QStringLiteral("여름"), QStringLiteral("겨울"),
        QStringLiteral("해외"), QStringLiteral("지역"), QStringLiteral("국제"), QStringLiteral("심야"),
        QStringLiteral("대학"), QStringLiteral("자선"), QStringLiteral("연말"), QStringLiteral("봄맞이"),
    };
    static const std::array<QString, 10> events = {
        QStringLiteral("가요제"), QStringLiteral("음악 방송 무대"), QStringLiteral("콘서트 투어"),
        QStringLiteral("팬미팅"), QStringLiteral("쇼케이스"), QStringLiteral("음반 녹음"),
        QStringLiteral("뮤직비디오 촬영"), QStringLiteral("라디오 출연"), QStringLiteral("축제 공연"),
        QStringLiteral("광고 촬영"),
    };
    Sequence seq;
    StatTable table;
    table.reserve(rows);
    for (qsizetype n = 1; n <= rows; ++n) {
        StatRecord &job = table.append();
        job.category = category;
        job.job = QStringLiteral("%1 %2 제%3회").arg(seq.pick(places), seq.pick(events)).arg(n);
        for (int s = 0; s < statCount; ++s)
            job.stat(s) = QString::number(seq.stat());
    }
    return table;
}

inline IdolTable idols(qsizetype rows)
{
    static const std::array<QString, 16> surnames = {
        QStringLiteral("김"), QStringLiteral("이"), QStringLiteral("박"), QStringLiteral("최"),
        QStringLiteral("정"), QStringLiteral("강"), QStringLiteral("조"), QStringLiteral("윤"),
        QStringLiteral("장"), QStringLiteral("임"), QStringLiteral("한"), QStringLiteral("오"),
        QStringLiteral("서"), QStringLiteral("신"), QStringLiteral("권"), QStringLiteral("황"),
    };
    static const std::array<QString, 24> syllables = {
        QStringLiteral("하"), QStringLiteral("서"), QStringLiteral("지"), QStringLiteral("민"),
        QStringLiteral("윤"), QStringLiteral("아"), QStringLiteral("준"), QStringLiteral("별"),
        QStringLiteral("린"), QStringLiteral("호"), QStringLiteral("은"), QStringLiteral("수"),
        QStringLiteral("연"), QStringLiteral("우"), QStringLiteral("현"), QStringLiteral("채"),
        QStringLiteral("나"), QStringLiteral("예"), QStringLiteral("도"), QStringLiteral("유"),
        QStringLiteral("빛"), QStringLiteral("솔"), QStringLiteral("람"), QStringLiteral("희"),
    };
    Sequence seq;
    IdolTable table;
    table.reserve(rows);
    for (qsizetype n = 1; n <= rows; ++n) {
        IdolRecord &idol = table.append();
        idol.name = seq.pick(surnames) + seq.pick(syllables) + seq.pick(syllables);
        idol.category = category;
        for (int s = 0; s < statCount; ++s)
            idol.stat(s) = QString::number(seq.stat());
    }
    return table;
}

// The bytes of stat.ini with rows jobs, as the program writes them; empty
// only if the generated text could not be written.
inline QByteArray jobFile(qsizetype rows)
{
    QByteArray bytes;
    if (!RecordFormat::serialize(jobs(rows), bytes, nullptr))
        bytes.clear();
    return bytes;
}

// The bytes of idol.ini with rows idols, the same way.
inline QByteArray idolFile(qsizetype rows)
{
    QByteArray bytes;
    if (!RecordFormat::serialize(idols(rows), bytes, nullptr))
        bytes.clear();
    return bytes;
}

// Writes stat.ini and idol.ini of rows rows each into folder.
inline bool write(const QString &folder, qsizetype rows)
{
    const QByteArray statBytes = jobFile(rows);
    const QByteArray idolBytes = idolFile(rows);
    if (rows > 0 && (statBytes.isEmpty() || idolBytes.isEmpty()))
        return false;
    QFile stat(QDir(folder).filePath(QString::fromLatin1(statFileName)));
    QFile idol(QDir(folder).filePath(QString::fromLatin1(idolFileName)));
    return stat.open(QIODevice::WriteOnly) && stat.write(statBytes) == statBytes.size()
        && idol.open(QIODevice::WriteOnly) && idol.write(idolBytes) == idolBytes.size();
}

} // namespace RosterGen

#endif // ROSTERGEN_H
