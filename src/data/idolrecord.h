#ifndef IDOLRECORD_H
#define IDOLRECORD_H

#include "recordcolumns.h"

#include <QString>

#include <array>

// One idol of the roster: seven texts, kept exactly as typed or read.
struct IdolRecord : RecordColumns<IdolRecord, IdolColumn>
{
    QString name;
    QString category;
    QString vocal;
    QString acting;
    QString speech;
    QString dance;
    QString language;

    static constexpr std::array<QString IdolRecord::*, recordFieldCount> columnOrder = {
        &IdolRecord::name, &IdolRecord::category, &IdolRecord::vocal, &IdolRecord::acting,
        &IdolRecord::speech, &IdolRecord::dance, &IdolRecord::language,
    };
};

#endif // IDOLRECORD_H
