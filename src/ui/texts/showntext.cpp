#include "showntext.h"

namespace ShownText {

QString of(const QString &field)
{
    if (field.size() <= maxLength)
        return field;
    // Never end on the first half of a character outside the BMP.
    const qsizetype cut = field.at(maxLength - 1).isHighSurrogate() ? maxLength - 1 : maxLength;
    return field.first(cut) + u'\u2026';
}

} // namespace ShownText
