#include "recordformat.h"

#include "codepage949.h"
#include "utf8text.h"

#include <QChar>
#include <QtAlgorithms>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
// Thirty-two bytes at a time where the processor has it, chosen when the
// program runs: the build itself asks for no more than SSE2.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define STARLOOM_WIDE_SCAN 1
#include <immintrin.h>
#endif

namespace {

using Scan = RecordFormat::Scan;

const char *find(const char *from, const char *end, char c)
{
    const void *at = std::memchr(from, c, size_t(end - from));
    return at ? static_cast<const char *>(at) : end;
}

#ifdef __SSE2__
// Bits set in a mask of sixteen bytes, by table: the processors SSE2 names
// need not count bits themselves.
constexpr std::array<quint8, 256> bitsIn = [] {
    std::array<quint8, 256> bits{};
    for (int i = 0; i < 256; ++i)
        bits[size_t(i)] = quint8((i & 1) + (i >> 1 & 1) + (i >> 2 & 1) + (i >> 3 & 1) + (i >> 4 & 1) + (i >> 5 & 1)
                                 + (i >> 6 & 1) + (i >> 7 & 1));
    return bits;
}();

int bitsIn16(uint mask)
{
    return bitsIn[mask & 0xFF] + bitsIn[(mask >> 8) & 0xFF];
}
#endif

// The number of bytes equal to c in [p, end).
template <Scan S = Scan::Sse2>
qsizetype countBytes(const char *p, const char *end, char c)
{
    qsizetype count = 0;
#ifdef __SSE2__
    if constexpr (S != Scan::Portable) {
        const __m128i wanted = _mm_set1_epi8(c);
        const auto matches = [wanted](const char *at) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            return uint(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
        };
        if (end - p >= 16) {
            for (; end - p >= 16; p += 16)
                count += bitsIn16(matches(p));
            // The last few bytes in the sixteen that end the range, those
            // counted already shifted out: a line's tail, not byte by byte.
            if (p != end)
                count += bitsIn16(matches(end - 16) >> (16 - (end - p)));
            return count;
        }
    }
#endif
    for (; p != end; ++p)
        count += *p == c;
    return count;
}

#ifdef STARLOOM_WIDE_SCAN
// countBytes thirty-two bytes at a time.
__attribute__((target("avx2,popcnt"))) qsizetype countBytesWide(const char *p, const char *end, char c)
{
    qsizetype count = 0;
    const __m256i wanted = _mm256_set1_epi8(c);
    for (; end - p >= 32; p += 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        count += _mm_popcnt_u32(uint(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, wanted))));
    }
    return count + countBytes(p, end, c);
}

bool hasWideScan()
{
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi")
        && __builtin_cpu_supports("bmi2");
}

// The lines of [p, end) while thirty-two bytes are left, as splitLines takes
// them below; returns where it stopped. With the bit instructions every
// processor with AVX2 has too, which find and clear a line end's bit and
// shift by a count each in one instruction.
template <typename LineEndAt>
__attribute__((target("avx2,popcnt,bmi,bmi2"))) const char *scanWide(const char *p, const char *end,
                                                                     const char *&lineBegin, qsizetype &commas,
                                                                     LineEndAt &lineEndAt)
{
    // A byte is a CR or a LF where it equals this table's entry for its low
    // four bits: one look-up and one compare, not two compares and an or.
    // Bytes from 0x80 look up 0, which they are not; other entries are 0xFF,
    // which no byte below 0x80 is.
    const __m256i lineEndBytes = _mm256_setr_epi8(
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1);
    const __m256i comma = _mm256_set1_epi8(',');
    // Kept here, not through the references, so that they stay in registers.
    const char *begin = lineBegin;
    qsizetype count = commas;
    if (end - p < 32)
        return p;
    // Where the last block of thirty-two bytes may begin.
    const char *const last = end - 32;
    while (p <= last) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const uint ends =
            uint(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(lineEndBytes, block), block)));
        const uint commaBits = uint(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, comma)));
        if (!ends) {
            count += _mm_popcnt_u32(commaBits);
            p += 32;
            continue;
        }
        const uint bit = qCountTrailingZeroBits(ends);
        count += _mm_popcnt_u32(commaBits & ((1u << bit) - 1));
        p = begin = lineEndAt(begin, p + bit, count);
        count = 0;
    }
    lineBegin = begin;
    commas = count;
    return p;
}
#endif

// Calls onLine(lineBegin, lineEnd, commas) for every line of [begin, end),
// without its line end: a line ends at CR LF, a lone CR or a lone LF.
// Returns whether every line, the last one too, ended in CR LF. Each line is
// looked at from its own start thirty-two or sixteen bytes at a time where
// the processor allows, and once: a file is mostly the bytes between line
// ends and commas, and most lines are shorter than a few such blocks.
template <Scan S, typename OnLine>
bool splitLines(const char *begin, const char *end, OnLine &&onLine)
{
    bool allCrLf = true;
    const char *lineBegin = begin;
    qsizetype commas = 0;
    // The line from lineBegin ends at `at`, a CR or a LF; returns where the
    // next begins.
    const auto lineEndAt = [&](const char *lineBegin, const char *at, qsizetype commas) {
        onLine(lineBegin, at, commas);
        if (*at == '\r' && at + 1 != end && at[1] == '\n')
            return at + 2;
        allCrLf = false;
        return at + 1;
    };
    const char *p = begin;
#ifdef STARLOOM_WIDE_SCAN
    if constexpr (S == Scan::Avx2)
        p = scanWide(p, end, lineBegin, commas, lineEndAt);
#endif
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i comma = _mm_set1_epi8(',');
    while (S != Scan::Portable && end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const uint ends = uint(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr))));
        const uint commaBits = uint(_mm_movemask_epi8(_mm_cmpeq_epi8(block, comma)));
        if (!ends) {
            commas += bitsIn16(commaBits);
            p += 16;
            continue;
        }
        // The next line is looked at from its own first byte: the bytes
        // after this end in the block are read again there.
        const uint bit = qCountTrailingZeroBits(ends);
        commas += bitsIn16(commaBits & ((1u << bit) - 1));
        p = lineBegin = lineEndAt(lineBegin, p + bit, commas);
        commas = 0;
    }
#endif
    while (p != end) {
        if (*p == '\r' || *p == '\n') {
            p = lineBegin = lineEndAt(lineBegin, p, commas);
            commas = 0;
            continue;
        }
        commas += *p == ',';
        ++p;
    }
    if (lineBegin != end) {
        onLine(lineBegin, end, commas);
        allCrLf = false;
    }
    return allCrLf;
}

// A line whose bytes are valid UTF-8 with a character of three or four
// bytes may be code page 949 all the same: 祗예호 is F2 B4 BF B9 C8 A3, UTF-8
// of four bytes and two. Where every row from firstRow on that is read as
// UTF-8 is code page 949 too, and others are code page 949 alone (the caller
// asks only then), the file is one encoding: those rows are read as code
// page 949, and their number is returned. One row that code page 949 cannot
// read is a file of both, and ends the look: a UTF-8 roster a line was added
// to in code page 949 pays for its first UTF-8 rows alone. Done after the
// lines are all in, so that a file that looks like one encoding pays nothing.
template <typename Table>
qsizetype readAsCodePage949WhereAllCan(Table &table, qsizetype firstRow)
{
    using LineEncoding = typename Table::LineEncoding;
    std::vector<qsizetype> rows;
    const qsizetype count = table.count();
    for (qsizetype n = firstRow; n <= count; ++n) {
        if (table.fileLineEncoding(n) != LineEncoding::Utf8)
            continue;
        if (!CodePage949::decodesWhole(table.fileLine(n)))
            return 0;
        rows.push_back(n);
    }
    table.setFileLineEncodings(rows, LineEncoding::CodePage949);
    return qsizetype(rows.size());
}

// Each line of the bytes becomes a row that is the line's byte range; what
// its fields hold is looked at only when asked for. A line without a "," is
// skipped.
template <Scan S, typename Table>
void parseLinesWith(const QByteArray &bytes, Table &table)
{
    using LineEncoding = typename Table::LineEncoding;
    if (bytes.isEmpty()) {
        table.finishReading(true, RecordCodec(), false, false);
        return;
    }
    const bool byteOrderMark = Utf8Text::startsWithByteOrderMark(bytes);
    const qsizetype firstRow = table.count() + 1;
    const qsizetype base = table.takeFileBytes(bytes);
    const char *const begin = bytes.constData() + (byteOrderMark ? 3 : 0);
    const char *const end = bytes.constData() + bytes.size();
    // Rows to come, to allocate them about once: as many as the lines of
    // the first 64 KiB suggest (a line ends with a LF or, where there is
    // none, a CR), and a little more.
    const qsizetype sample = qMax<qsizetype>(1, qMin<qsizetype>(end - begin, 64 * 1024));
    const auto count = [&](char c) {
#ifdef STARLOOM_WIDE_SCAN
        if constexpr (S == Scan::Avx2)
            return countBytesWide(begin, begin + sample, c);
#endif
        return countBytes<S>(begin, begin + sample, c);
    };
    qsizetype lines = count('\n');
    if (lines == 0)
        lines = count('\r');
    table.reserve(table.count() + (lines + 1) * (end - begin) / sample * 17 / 16 + 1);

    // The encoding as a Korean user means it. Bytes are UTF-8 when they are
    // valid UTF-8 and hold a sequence of three or four bytes, which every
    // Hangul syllable in UTF-8 is; they are code page 949 when they are not
    // valid UTF-8. Code page 949 text looks like such UTF-8 only through
    // hanja: a run of its Hangul syllables (all 11,172, the 8,822 of the
    // extension too) and symbols, with ASCII between, is never valid UTF-8
    // with a sequence longer than two bytes, since a byte E0-F4 comes there
    // only second, after a first byte before which valid UTF-8 cannot end;
    // a hanja whose first byte is E0-F4 followed by a Hangul syllable can be
    // (F0 A1 B0 A1). Valid UTF-8 of one- and two-byte sequences alone is
    // either: 345 syllables of code page 949 are such a sequence (0xC2-0xDF,
    // 0x80-0xBF), so such bytes are code page 949 unless a byte-order mark
    // or the rest of the file says otherwise.
    //
    // A file valid UTF-8 throughout, most of those written, is one encoding
    // and costs one pass. Any other is looked at line by line: it may be a
    // code page 949 roster a UTF-8 editor added lines to, or the other way
    // round, and each such line is read in its own encoding.
    //
    // But a line whose bytes are such UTF-8 may be code page 949 all the
    // same (see readAsCodePage949WhereAllCan).
    const Utf8Text::Form form = Utf8Text::classify(QByteArrayView(begin, end));
    const bool byLine = form == Utf8Text::Form::Invalid;
    qsizetype utf8Lines = 0;
    qsizetype codePageLines = 0;
    const auto lineEncoding = [&](const char *lineBegin, const char *lineEnd) {
        // Most lines of a code page 949 file end the question at their first
        // byte beyond ASCII, a name's first. A line asked about holds a
        // comma, so its first byte is there to read.
        const char *p = lineBegin;
        while (quint8(*p) < 0x80) {
            if (++p == lineEnd)
                return LineEncoding::Table;
        }
        // Bytes that cannot begin a UTF-8 sequence, or one not followed by
        // a continuation byte, as most code page 949 names begin, are not
        // UTF-8 whatever follows.
        const quint8 first = quint8(*p);
        const bool notUtf8 = first < 0xC2 || first > 0xF4 || p + 1 == lineEnd || (quint8(p[1]) & 0xC0) != 0x80;
        const Utf8Text::Form lineForm =
            notUtf8 ? Utf8Text::Form::Invalid : Utf8Text::classify(QByteArrayView(p, lineEnd));
        switch (lineForm) {
        case Utf8Text::Form::Ascii:
            break;
        case Utf8Text::Form::Narrow:
            if (byteOrderMark) {
                ++utf8Lines;
                return LineEncoding::Utf8;
            }
            break;
        case Utf8Text::Form::Wide:
            ++utf8Lines;
            return LineEncoding::Utf8;
        case Utf8Text::Form::Invalid:
            ++codePageLines;
            return LineEncoding::CodePage949;
        }
        return LineEncoding::Table;
    };

    // The file is in the written form when every line has seven fields and
    // ends in CR LF: writing the rows then gives the very same bytes.
    bool sevenFields = true;
    // Where the table's bytes would begin in this memory: a line's start
    // among them is then one subtraction.
    const quintptr origin = quintptr(bytes.constData()) - quintptr(base);
    // One splitting for each case, so that a file of one encoding pays
    // nothing for the other case.
    bool allCrLf = true;
    table.appendFileLines([&](auto &&addLine) {
        const auto onLine = [&](auto byLineTag) {
            using ByLine = decltype(byLineTag);
            return [&](const char *lineBegin, const char *lineEnd, qsizetype commas) {
                if (commas > 0) {
                    const qsizetype lineStart = qsizetype(quintptr(lineBegin) - origin);
                    const bool seven = commas == recordFieldCount - 1;
                    if constexpr (ByLine::value)
                        addLine(lineStart, lineEnd - lineBegin, lineEncoding(lineBegin, lineEnd), seven);
                    else
                        addLine(lineStart, lineEnd - lineBegin, LineEncoding::Table, seven);
                }
                sevenFields &= commas == recordFieldCount - 1;
            };
        };
        allCrLf = byLine ? splitLines<S>(begin, end, onLine(std::true_type()))
                         : splitLines<S>(begin, end, onLine(std::false_type()));
    });
    if (utf8Lines > 0 && codePageLines > 0) {
        const qsizetype either = readAsCodePage949WhereAllCan(table, firstRow);
        utf8Lines -= either;
        codePageLines += either;
    }
    // New rows go in the encoding of most lines; on a tie, in the one a
    // byte-order mark names, or else the program's own.
    const bool utf8 = byLine ? utf8Lines > codePageLines || (utf8Lines == codePageLines && byteOrderMark)
                             : form == Utf8Text::Form::Wide || (form == Utf8Text::Form::Narrow && byteOrderMark);
    table.finishReading(allCrLf && sevenFields, RecordCodec(utf8 ? RecordCodec::Kind::Utf8 : RecordCodec::Kind::CodePage949),
                        byteOrderMark, utf8Lines > 0 && codePageLines > 0);
}

#ifdef STARLOOM_WIDE_SCAN
// The whole read in one function compiled for the AVX2 scan: flattened, so
// that the scan, compiled for instructions the rest of the build does not
// ask for, is inlined here with the line handler, whose counts and flags
// then stay in registers instead of being reached through its references.
template <typename Table>
__attribute__((target("avx2,popcnt,bmi,bmi2"), flatten)) void parseLinesWide(const QByteArray &bytes, Table &table)
{
    parseLinesWith<Scan::Avx2>(bytes, table);
}
#endif

Scan widest()
{
#ifdef STARLOOM_WIDE_SCAN
    if (hasWideScan())
        return Scan::Avx2;
#endif
#ifdef __SSE2__
    return Scan::Sse2;
#else
    return Scan::Portable;
#endif
}

// The widest scan, or a narrower one that STARLOOM_SCAN names (avx2, sse2,
// portable), so that each scan can be run over whole files: on a processor
// with AVX2 the others otherwise see only a file's last bytes.
Scan chosen()
{
    const QByteArray asked = qgetenv("STARLOOM_SCAN");
    const Scan best = widest();
    Scan scan = best;
    if (asked == "sse2")
        scan = Scan::Sse2;
    else if (asked == "portable")
        scan = Scan::Portable;
    return std::min(scan, best);
}

Scan inUse()
{
    static const Scan scan = chosen();
    return scan;
}

template <typename Table>
void parseLines(const QByteArray &bytes, Table &table)
{
    switch (inUse()) {
    case Scan::Avx2:
#ifdef STARLOOM_WIDE_SCAN
        return parseLinesWide(bytes, table);
#endif
    case Scan::Sse2:
        return parseLinesWith<Scan::Sse2>(bytes, table);
    case Scan::Portable:
        break;
    }
    parseLinesWith<Scan::Portable>(bytes, table);
}

template <typename Table>
bool serializeLines(const Table &table, QByteArray &out, RecordFormat::Unencodable *problem)
{
    using Record = typename Table::RecordType;
    using Column = typename Record::Column;
    constexpr int columns = recordFieldCount;
    if (table.unchangedFile(&out))
        return true;

    // Room for the longest bytes the rows can take, so that the output is
    // allocated once: a line read from the file at most as it was, with six
    // commas and CR LF; three bytes per unit of a row's own texts, the most
    // either encoding takes (a row may go in either).
    const RecordCodec codec = table.codec();
    const qsizetype perUnit = RecordCodec::maxBytesPerUnit;
    qsizetype room = table.hasByteOrderMark() ? 3 : 0;
    for (qsizetype n = 1; n <= table.count(); ++n) {
        if (table.isFileLine(n)) {
            room += table.fileLine(n).size();
        } else {
            const Record record = table.row(n);
            for (int column = 1; column <= columns; ++column)
                room += perUnit * record.column(Column(column)).size();
        }
        room += columns + 1;
    }
    out.clear();
    out.resize(room);

    char *const begin = out.data();
    char *dst = begin;
    if (table.hasByteOrderMark()) {
        std::memcpy(dst, Utf8Text::byteOrderMark, 3);
        dst += 3;
    }
    for (qsizetype n = 1; n <= table.count(); ++n) {
        if (table.isFileLine(n)) {
            // The line's first seven fields as they are, the missing ones
            // empty: its bytes up to the seventh ",", then what commas lack.
            const QByteArrayView line = table.fileLine(n);
            const char *p = line.data();
            const char *const lineEnd = p + line.size();
            // Most lines have the seven fields the program writes, which the
            // reader counted: they go as they are.
            if (table.fileLineHasSevenFields(n)) {
                std::memcpy(dst, p, size_t(line.size()));
                dst += line.size();
                *dst++ = '\r';
                *dst++ = '\n';
                continue;
            }
            // Others have their commas counted sixteen bytes at a time, not
            // looked for one by one.
            int commas = 0;
            const char *cut = lineEnd;
            if (const qsizetype all = countBytes(p, lineEnd, ','); all < columns) {
                commas = int(all);
            } else {
                for (const char *c = p; (c = find(c, lineEnd, ',')) != lineEnd; ++c) {
                    if (++commas == columns) {
                        cut = c;
                        break;
                    }
                }
            }
            std::memcpy(dst, p, size_t(cut - p));
            dst += cut - p;
            for (int missing = qMin(commas, columns - 1); missing < columns - 1; ++missing)
                *dst++ = ',';
        } else {
            const Record record = table.row(n);
            // A row of its own goes in the table's encoding, and in a file
            // of both encodings, where the one cannot hold it, in the other.
            // But stand-ins for undecodable bytes come back as those bytes
            // only in code page 949, and as the very characters (a UTF-8
            // line may hold U+F780-U+F7FF) only in UTF-8: a row that holds
            // them stays in the encoding of the line it was read from.
            bool standIns = false;
            for (int column = 1; column <= columns && !standIns; ++column) {
                const QString &text = record.column(Column(column));
                standIns = std::any_of(text.begin(), text.end(), CodePage949::isStandIn);
            }
            const RecordCodec first = standIns ? table.rowCodec(n) : codec;
            const bool orOther = !standIns && table.mixesEncodings();
            char *const rowBegin = dst;
            qsizetype bad = -1;
            int badColumn = 0;
            for (const RecordCodec rowCodec : {first, table.otherCodec()}) {
                dst = rowBegin;
                for (int column = 1; column <= columns; ++column) {
                    if (column > 1)
                        *dst++ = ',';
                    const QString &text = record.column(Column(column));
                    qsizetype written = 0;
                    bad = rowCodec.encodeInto(text, dst, &written);
                    if (bad >= 0) {
                        badColumn = column;
                        break;
                    }
                    dst += written;
                }
                if (bad < 0 || !orOther)
                    break;
            }
            if (bad >= 0) {
                if (problem) {
                    const QString &text = record.column(Column(badColumn));
                    const char16_t c = text.at(bad).unicode();
                    const bool pair =
                        QChar::isHighSurrogate(c) && bad + 1 < text.size() && text.at(bad + 1).isLowSurrogate();
                    *problem = RecordFormat::Unencodable{
                        n, badColumn, pair ? QChar::surrogateToUcs4(c, text.at(bad + 1).unicode()) : char32_t(c),
                        first};
                }
                out.clear();
                return false;
            }
        }
        *dst++ = '\r';
        *dst++ = '\n';
    }
    out.resize(dst - begin);
    return true;
}

template <typename Table>
bool serializeForLog(const Table &table, QByteArray &out, QString *where)
{
    RecordFormat::Unencodable problem;
    if (serializeLines(table, out, &problem))
        return true;
    if (where)
        *where = QStringLiteral("%1:%2:U+%3")
                     .arg(problem.row)
                     .arg(problem.column)
                     .arg(QString::number(quint32(problem.character), 16).toUpper().rightJustified(4, u'0'));
    return false;
}

} // namespace

namespace RecordFormat {

Scan widestScan()
{
    return widest();
}

Scan scanInUse()
{
    return inUse();
}

void parse(const QByteArray &bytes, StatTable &table)
{
    parseLines(bytes, table);
}

void parse(const QByteArray &bytes, IdolTable &table)
{
    parseLines(bytes, table);
}

bool serialize(const StatTable &table, QByteArray &out, Unencodable *problem)
{
    return serializeLines(table, out, problem);
}

bool serialize(const IdolTable &table, QByteArray &out, Unencodable *problem)
{
    return serializeLines(table, out, problem);
}

bool serialize(const StatTable &table, QByteArray &out, QString *where)
{
    return serializeForLog(table, out, where);
}

bool serialize(const IdolTable &table, QByteArray &out, QString *where)
{
    return serializeForLog(table, out, where);
}

} // namespace RecordFormat
