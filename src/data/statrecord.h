#ifndef STATRECORD_H
#define STATRECORD_H

#include "recordcolumns.h"

#include <QString>

#include <array>

// One job of the job table: the category it is open to, its title and the
// five stats it requires, all as the texts the file holds.
struct StatRecord : RecordColumns<StatRecord, JobColumn>
{
    QString category;
    QString job;
    QString vocal;
    QString acting;
    QString speech;
    QString dance;
    QString language;

    static constexpr std::array<QString StatRecord::*, recordFieldCount> columnOrder = {
        &StatRecord::category, &StatRecord::job, &StatRecord::vocal, &StatRecord::acting,
        &StatRecord::speech, &StatRecord::dance, &StatRecord::language,
    };
};

#endif // STATRECORD_H
