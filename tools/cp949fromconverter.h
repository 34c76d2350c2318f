#ifndef CP949FROMCONVERTER_H
#define CP949FROMCONVERTER_H

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstddef>
#include <vector>

// Code page 949's two-byte characters as Qt's converter (ICU's
// "windows-949", Microsoft's table) has them: for each pair of a lead byte
// 0x81..0xFE and a trail byte 0x41..0xFE, the one character it stands for,
// or 0. A pair counts only when it decodes to one character that encodes
// back to the very same pair, so that the table and its inverse are exact:
// every other byte is carried as an escaped byte. Returns an empty table
// where the converter is missing.
inline std::vector<char16_t> cp949PairsFromConverter()
{
    constexpr int leadFirst = 0x81;
    constexpr int leadLast = 0xFE;
    constexpr int trailFirst = 0x41;
    constexpr int trailLast = 0xFE;
    constexpr int trailCount = trailLast - trailFirst + 1;
    constexpr char16_t escapeFirst = 0xF780;
    const size_t pairCount = size_t(leadLast - leadFirst + 1) * trailCount;

    // ICU's name for Microsoft's table; "CP949" would select IBM's.
    QStringDecoder decoder("windows-949", QStringConverter::Flag::Stateless);
    QStringEncoder encoder("windows-949", QStringConverter::Flag::Stateless);
    if (!decoder.isValid() || !encoder.isValid())
        return {};

    // One call for all candidate pairs, each followed by a line feed, which
    // is never part of a two-byte character.
    QByteArray candidates;
    for (int lead = leadFirst; lead <= leadLast; ++lead) {
        for (int trail = trailFirst; trail <= trailLast; ++trail) {
            candidates += char(lead);
            candidates += char(trail);
            candidates += '\n';
        }
    }
    const QStringList decoded = QString(decoder(candidates)).split(u'\n');
    if (size_t(decoded.size()) != pairCount + 1)
        return {};

    std::vector<char16_t> pairs(pairCount, 0);
    std::vector<bool> taken(0x10000, false);
    for (size_t i = 0; i < pairCount; ++i) {
        const QString &piece = decoded.at(qsizetype(i));
        if (piece.size() != 1)
            continue;
        const char16_t c = piece.at(0).unicode();
        if (c < 0x80 || c == 0xFFFD || QChar::isSurrogate(c) || (c >= escapeFirst && c < escapeFirst + 0x80))
            continue;
        const QByteArray back = encoder(piece);
        const int lead = leadFirst + int(i / trailCount);
        const int trail = trailFirst + int(i % trailCount);
        if (back.size() != 2 || quint8(back[0]) != lead || quint8(back[1]) != trail || taken[c])
            continue;
        pairs[i] = c;
        taken[c] = true;
    }
    return pairs;
}

#endif // CP949FROMCONVERTER_H
