#include "codepage949.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QList>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int leadFirst = 0x81;
constexpr int leadLast = 0xFE;
constexpr int trailFirst = 0x41;
constexpr int trailLast = 0xFE;
constexpr int trailCount = trailLast - trailFirst + 1;

bool isEscape(char16_t c)
{
    return c >= CodePage949::escapeBase && c < CodePage949::escapeBase + 0x80;
}

// Both directions as flat tables, built once from Qt's converter. A pair
// counts as a character only when it decodes to one character that encodes
// back to the same pair: everything else is carried as escaped bytes, so the
// tables are exact inverses of each other.
struct Tables
{
    bool available = false;
    std::vector<char16_t> pairToChar;  // (lead - 0x81) * trailCount + trail - 0x41; 0 = no character
    std::vector<quint16> charToPair; // indexed by UTF-16 unit; 0 = not in the code page

    Tables()
        : pairToChar((leadLast - leadFirst + 1) * trailCount, 0), charToPair(0x10000, 0)
    {
        // ICU's name for Microsoft's table; "CP949" would select IBM's.
        QStringDecoder decoder("windows-949", QStringConverter::Flag::Stateless);
        QStringEncoder encoder("windows-949", QStringConverter::Flag::Stateless);
        if (!decoder.isValid() || !encoder.isValid())
            return;

        // One call for all candidate pairs, each followed by a line feed, which
        // is never part of a two-byte character. The pieces are walked in
        // place: splitting them into lists costs more than the conversion.
        const qsizetype pairCount = qsizetype(pairToChar.size());
        QByteArray candidates(pairCount * 3, Qt::Uninitialized);
        char *out = candidates.data();
        for (int lead = leadFirst; lead <= leadLast; ++lead) {
            for (int trail = trailFirst; trail <= trailLast; ++trail) {
                *out++ = char(lead);
                *out++ = char(trail);
                *out++ = '\n';
            }
        }
        const QString decoded = decoder(candidates);
        const QStringView decodedView(decoded);
        if (decodedView.count(u'\n') != pairCount)
            return;

        std::vector<char16_t> chars; // each kept character, then a line feed
        chars.reserve(size_t(pairCount) * 2);
        std::vector<size_t> candidatesKept;
        candidatesKept.reserve(size_t(pairCount));
        const char16_t *piece = decodedView.utf16();
        for (size_t i = 0; i < pairToChar.size(); ++i) {
            const char16_t *pieceEnd = piece;
            while (*pieceEnd != u'\n')
                ++pieceEnd;
            const char16_t c = *piece;
            const bool single = pieceEnd - piece == 1;
            piece = pieceEnd + 1;
            if (!single)
                continue;
            if (c < 0x80 || c == 0xFFFD || QChar::isSurrogate(c) || isEscape(c))
                continue;
            chars.push_back(c);
            chars.push_back(u'\n');
            candidatesKept.push_back(i);
        }
        const QByteArray encoded = encoder(QStringView(chars.data(), qsizetype(chars.size())));
        if (qsizetype(std::count(encoded.cbegin(), encoded.cend(), '\n')) != qsizetype(candidatesKept.size()))
            return;
        const char *bytes = encoded.constData();
        for (size_t k = 0; k < candidatesKept.size(); ++k) {
            const char *bytesEnd = bytes;
            while (*bytesEnd != '\n')
                ++bytesEnd;
            const qsizetype size = bytesEnd - bytes;
            const int first = size > 0 ? quint8(bytes[0]) : -1;
            const int second = size > 1 ? quint8(bytes[1]) : -1;
            bytes = bytesEnd + 1;
            const size_t i = candidatesKept[k];
            const int lead = leadFirst + int(i / trailCount);
            const int trail = trailFirst + int(i % trailCount);
            const char16_t c = chars[2 * k];
            if (size != 2 || first != lead || second != trail || charToPair[c] != 0)
                continue;
            pairToChar[i] = c;
            charToPair[c] = quint16(lead << 8 | trail);
        }
        available = true;
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

} // namespace

namespace CodePage949 {

bool isAvailable()
{
    return tables().available;
}

qsizetype decodeInto(QByteArrayView bytes, char16_t *out)
{
    const Tables &t = tables();
    char16_t *dst = out;
    const auto *p = reinterpret_cast<const quint8 *>(bytes.data());
    const auto *const end = p + bytes.size();
    while (p != end) {
        const quint8 b = *p;
        if (b < 0x80) {
            *dst++ = b;
            ++p;
            continue;
        }
        if (b >= leadFirst && b <= leadLast && p + 1 != end && p[1] >= trailFirst && p[1] <= trailLast) {
            const char16_t c = t.pairToChar[(b - leadFirst) * trailCount + p[1] - trailFirst];
            if (c != 0) {
                *dst++ = c;
                p += 2;
                continue;
            }
        }
        *dst++ = char16_t(escapeBase + b - 0x80);
        ++p;
    }
    return dst - out;
}

void decodeAppend(QByteArrayView bytes, QString &out)
{
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    const qsizetype size = decodeInto(bytes, reinterpret_cast<char16_t *>(out.data()) + start);
    out.resize(start + size);
}

QString decode(QByteArrayView bytes)
{
    QString out;
    decodeAppend(bytes, out);
    return out;
}

qsizetype encodeInto(QStringView text, char *out, qsizetype *written)
{
    const Tables &t = tables();
    char *dst = out;
    const char16_t *const begin = text.utf16();
    const char16_t *const end = begin + text.size();
    for (const char16_t *p = begin; p != end; ++p) {
        const char16_t c = *p;
        if (c < 0x80) {
            *dst++ = char(c);
        } else if (isEscape(c)) {
            *dst++ = char(c - escapeBase + 0x80);
        } else if (const quint16 pair = t.charToPair[c]) {
            *dst++ = char(pair >> 8);
            *dst++ = char(pair & 0xFF);
        } else {
            *written = dst - out;
            return p - begin;
        }
    }
    *written = dst - out;
    return -1;
}

qsizetype encodeAppend(QStringView text, QByteArray &out)
{
    const qsizetype start = out.size();
    out.resize(start + 2 * text.size());
    qsizetype written = 0;
    const qsizetype bad = encodeInto(text, out.data() + start, &written);
    out.resize(bad >= 0 ? start : start + written);
    return bad;
}

bool roundTrips(QStringView text)
{
    QByteArray bytes;
    if (encodeAppend(text, bytes) >= 0)
        return false;
    return decode(bytes) == text;
}

} // namespace CodePage949
