#ifndef TESTFILES_H
#define TESTFILES_H

#include "codepage949.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// Small file helpers shared by the test suites.

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
        && file.flush();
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

#endif // TESTFILES_H
