#include "codepage949.h"

#include <array>
#include <cstring>

namespace {

#include "codepage949tables.inc"

constexpr int leadFirst = 0x81;
constexpr int leadLast = 0xFE;
constexpr int trailFirst = 0x41;
constexpr int trailLast = 0xFE;
constexpr int trailCount = trailLast - trailFirst + 1;
constexpr int pairCount = (leadLast - leadFirst + 1) * trailCount;
static_assert(std::size(pairToCharTable) == pairCount);

// The way back, from each UTF-16 unit to its pair (0 = not in the code
// page). Made on the first encoding, not by the compiler: a start only
// decodes, and the 128 KiB of a table in the program's image would be
// resident from the start, used or not. The table holds every character
// once, so the two are exact inverses.
struct CharToPair
{
    std::array<quint16, 0x10000> pair{};
};

// Never freed: the save at the process's end (a lost display, a signal)
// encodes after static objects are destroyed.
const CharToPair &charToPair()
{
    static const CharToPair *const table = [] {
        auto *inverse = new CharToPair();
        for (int i = 0; i < pairCount; ++i) {
            if (const char16_t c = pairToCharTable[i])
                inverse->pair[c] = quint16((leadFirst + i / trailCount) << 8 | (trailFirst + i % trailCount));
        }
        return inverse;
    }();
    return *table;
}

} // namespace

namespace CodePage949 {

namespace {

// Decodes whole characters from bytes into out while room is left; returns
// the units written and sets *used to the bytes they took. Runs of ASCII go
// eight bytes at a time: they are most of a record file.
qsizetype decodeSome(QByteArrayView bytes, char16_t *out, qsizetype room, qsizetype *used)
{
    char16_t *dst = out;
    char16_t *const dstEnd = out + room;
    const auto *const begin = reinterpret_cast<const quint8 *>(bytes.data());
    const auto *p = begin;
    const auto *const end = p + bytes.size();
    while (p != end && dst != dstEnd) {
        while (end - p >= 8 && dstEnd - dst >= 8) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080ULL)
                break;
            for (int k = 0; k < 8; ++k)
                dst[k] = p[k];
            dst += 8;
            p += 8;
        }
        if (p == end || dst == dstEnd)
            break;
        const quint8 b = *p;
        if (b < 0x80) {
            *dst++ = b;
            ++p;
            continue;
        }
        if (b >= leadFirst && b <= leadLast && p + 1 != end && p[1] >= trailFirst && p[1] <= trailLast) {
            const char16_t c = pairToCharTable[(b - leadFirst) * trailCount + p[1] - trailFirst];
            if (c != 0) {
                *dst++ = c;
                p += 2;
                continue;
            }
        }
        *dst++ = char16_t(standInBase + b - 0x80);
        ++p;
    }
    *used = p - begin;
    return dst - out;
}

} // namespace

qsizetype decodeInto(QByteArrayView bytes, char16_t *out)
{
    qsizetype used = 0;
    return decodeSome(bytes, out, bytes.size(), &used);
}

bool decodesTo(QByteArrayView bytes, QStringView text)
{
    // A piece at a time, so that a huge field needs no copy of its text.
    constexpr qsizetype piece = 4096;
    char16_t buffer[piece];
    while (!bytes.isEmpty()) {
        qsizetype used = 0;
        const qsizetype units = decodeSome(bytes, buffer, piece, &used);
        if (units > text.size() || std::memcmp(buffer, text.utf16(), size_t(units) * sizeof(char16_t)) != 0)
            return false;
        text = text.sliced(units);
        bytes = bytes.sliced(used);
    }
    return text.isEmpty();
}

bool decodesWhole(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const quint8 *>(bytes.data());
    const auto *const end = p + bytes.size();
    while (p != end) {
        // ASCII, eight bytes at a time: most of a line beside its name.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        if (*p < leadFirst || *p > leadLast || p + 1 == end || p[1] < trailFirst || p[1] > trailLast
            || pairToCharTable[(*p - leadFirst) * trailCount + p[1] - trailFirst] == 0)
            return false;
        p += 2;
    }
    return true;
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
    const CharToPair &toPair = charToPair();
    char *dst = out;
    const char16_t *const begin = text.utf16();
    const char16_t *const end = begin + text.size();
    for (const char16_t *p = begin; p != end; ++p) {
        const char16_t c = *p;
        if (c < 0x80) {
            *dst++ = char(c);
        } else if (isStandIn(c)) {
            *dst++ = char(c - standInBase + 0x80);
        } else if (const quint16 pair = toPair.pair[c]) {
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
