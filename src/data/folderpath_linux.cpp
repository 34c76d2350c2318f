/*
 * Tries three sources in turn for the program's folder, an empty result from one passing control
 * to the next, and turns path bytes into text for the user.
 */
#include "folderpath.h"

#include "codepage949.h"

#include <QCoreApplication>
#include <QFile>

#include <climits>
#include <cstring>
#include <cstdlib>
#include <unistd.h>

namespace {

QByteArray folderOf(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    if (slash < 0)
        return {};
    // "/starloom" gives "/", since an empty path would count as a failure.
    return slash == 0 ? QByteArray("/") : file.left(slash);
}

QByteArray executableLink()
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    for (;;) {
        const ssize_t size = ::readlink("/proc/self/exe", target.data(), size_t(target.size()));
        if (size < 0)
            return {};
        // readlink cuts a long target short without an error, so a full buffer may be incomplete
        // and is read again at twice the size.
        if (size < target.size()) {
            target.truncate(size);
            // A program replaced while it runs reads "/path/starloom (deleted)":
            // its folder is still the one to use.
            return target.startsWith('/') ? target : QByteArray();
        }
        target.resize(target.size() * 2);
    }
}

QByteArray resolvedArgument(const char *argv0)
{
    // A bare name usually comes from a PATH search, but realpath would look for it in the working
    // folder.
    if (!argv0 || !std::strchr(argv0, '/'))
        return {};
    char *resolved = ::realpath(argv0, nullptr);
    if (!resolved)
        return {};
    const QByteArray path(resolved);
    std::free(resolved);
    return path;
}

} // namespace

namespace FolderPath {

QByteArray ofProgram(const char *argv0)
{
    QByteArray folder = folderOf(executableLink());
    if (folder.isEmpty())
        folder = folderOf(resolvedArgument(argv0));
    if (folder.isEmpty() && QCoreApplication::instance())
        folder = QFile::encodeName(QCoreApplication::applicationDirPath());
    return folder;
}

QString displayName(const QByteArray &path)
{
    const QString text = QString::fromUtf8(path);
    // Invalid UTF-8 decodes to U+FFFD, whose bytes differ from the original, so the comparison
    // fails.
    if (text.toUtf8() == path)
        return text;
    return CodePage949::decode(path);
}

} // namespace FolderPath
