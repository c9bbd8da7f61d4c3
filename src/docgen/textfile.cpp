/*
 * Reads a whole file into memory, decodes it and cuts it into lines; saving encodes all lines
 * before it touches the disk. Both directions check what kind of file the path names before
 * opening it.
 */
#include "textfile.h"

#include "cp1251.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        // CR LF is one ending, but LF CR is two: "a\n\rb" gives "a", an empty line and "b".
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

bool isRegularFileTarget(const QString &path, QString *error)
{
    const QFileInfo info(path);
    // exists() follows links, so a link to nowhere looks like a free path; the isSymLink test
    // sends it on to be refused.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isFile())
        return true;
    if (error)
        *error = QStringLiteral("not a regular file");
    return false;
}

bool readTextLines(const QString &path, QStringList &lines)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before an error, so only the error state reveals a partial read.
    if (file.error() != QFileDevice::NoError)
        return false;
    lines = splitLines(fromCp1251(bytes));
    return true;
}

bool writeTextLines(const QString &path, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += toCp1251(line);
        bytes += "\r\n";
    }
    if (!isRegularFileTarget(path, error))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
