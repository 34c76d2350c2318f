#ifndef STATNAMES_H
#define STATNAMES_H

#include "recordcolumns.h"

#include <QString>

#include <array>

// The stats' names, vocal to language, as every caption, header and
// spoken result of the window gives them.
inline const std::array<QString, statCount> &statNames()
{
    static const std::array<QString, statCount> names = {
        QStringLiteral("보컬"), QStringLiteral("연기"), QStringLiteral("스피치"), QStringLiteral("댄스"),
        QStringLiteral("외국어"),
    };
    return names;
}

#endif // STATNAMES_H
