#ifndef STANDARDERROR_H
#define STANDARDERROR_H

#include <QByteArray>
#include <QString>

#include <cstdio>

// Writes one line to standard error at once, in UTF-8: what the program has
// to say where no window can show it (a start from a terminal or a script, a
// session ended by a signal or by the loss of the display). The one place
// the program writes there.
inline void printErrorLine(const QString &line)
{
    QByteArray bytes = line.toUtf8();
    bytes += '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

#endif // STANDARDERROR_H
