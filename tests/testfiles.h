#ifndef TESTFILES_H
#define TESTFILES_H

#include "codepage949.h"
#include "recordset.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

// Small file helpers shared by the test suites.

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
        && file.flush();
}

// Puts a job table and a roster into folder as stat.ini and idol.ini.
inline bool writeRecordFiles(const QString &folder, const QByteArray &statBytes, const QByteArray &idolBytes)
{
    return writeFile(QDir(folder).filePath(QString::fromLatin1(statFileName)), statBytes)
        && writeFile(QDir(folder).filePath(QString::fromLatin1(idolFileName)), idolBytes);
}

// A path as the file seam takes it: the system's bytes on Linux, UTF-8 on
// Windows, whose ANSI code page cannot hold every name.
inline QByteArray path8(const QString &path)
{
#if defined(Q_OS_WIN)
    return path.toUtf8();
#elif defined(Q_OS_LINUX)
    return QFile::encodeName(path);
#else
#error "No system files for this system: see the README, Another system"
#endif
}

// The bytes of a file: empty for an empty file, null when there is no
// readable file.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

// Lines of text as a record file holds them: code page 949, each line ended.
inline QByteArray recordBytes(const QStringList &lines, const char *lineEnd = "\r\n")
{
    QByteArray bytes;
    for (const QString &line : lines) {
        [[maybe_unused]] const qsizetype bad = CodePage949::encodeAppend(line, bytes);
        Q_ASSERT(bad < 0);
        bytes += lineEnd;
    }
    return bytes;
}

// A text as the bytes a record file holds it, in code page 949; a test
// text outside the code page is a fault of the test.
inline QByteArray cp949(QStringView text)
{
    QByteArray bytes;
    if (CodePage949::encodeAppend(text, bytes) >= 0)
        qFatal("test text not in code page 949");
    return bytes;
}

inline QByteArray cp949(const char *utf8)
{
    return cp949(QString::fromUtf8(utf8));
}

// The bytes of a literal that holds NUL bytes, without the closing one.
template <qsizetype size>
QByteArray bytesOf(const char (&text)[size])
{
    return QByteArray(text, size - 1);
}

// Every name in the folder, hidden ones too, so that a leftover temporary
// file shows.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// As folderEntries, without the record files that a save replaced and
// keeps under a hidden name until the next start.
inline QStringList folderEntriesButKept(const QString &folder)
{
    QStringList entries = folderEntries(folder);
    entries.removeIf([](const QString &name) { return name.contains(QLatin1String(".starloom-kept-")); });
    return entries;
}

// Writes a journal as the program does: readable by its owner alone.
inline bool writeJournalFile(const QString &path, const QByteArray &bytes)
{
    return writeFile(path, bytes) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

#endif // TESTFILES_H
