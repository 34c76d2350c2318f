#ifndef RECORDFILECOMMON_H
#define RECORDFILECOMMON_H

#include <QByteArray>
#include <QByteArrayView>

// What every platform's record-file steps share: the names of the files a
// save makes beside a record file, and the journal of a write in place, so
// that a folder carried from one system to the other is made whole the same
// way.
namespace RecordFileIO::Common {

// Names of the files a save makes beside a record file. A temporary file is
// hidden and marked so that the next start knows it for one of its own.
inline constexpr char tempMark[] = ".starloom-tmp-";
inline constexpr char backupMark[] = ".starloom-backup-";
inline constexpr char journalMark[] = ".starloom-journal-";

// Whether a name in a record file's folder is one of the temporary files
// that a save makes, under whatever final name.
bool isTemporaryName(const QByteArray &name);

// The header of the journal of a write in place from oldBytes to newBytes;
// the journal is the header, then the old bytes, then the new ones.
QByteArray journalHeader(QByteArrayView oldBytes, QByteArrayView newBytes);

// The old and new bytes of a complete journal; false for one cut short or
// damaged, which means the write in place never began.
bool parseJournal(const QByteArray &journal, QByteArrayView *oldBytes, QByteArrayView *newBytes);

// Whether bytes can be what a write in place from oldBytes to newBytes left
// when cut short.
bool cutShortBetween(const QByteArray &bytes, QByteArrayView oldBytes, QByteArrayView newBytes);

} // namespace RecordFileIO::Common

#endif // RECORDFILECOMMON_H
