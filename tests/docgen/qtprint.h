#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable QString values in GoogleTest failure messages.
// Line breaks show as \r and \n.
inline std::string shown(const QString &s)
{
    return QString(s).replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n")).toStdString();
}
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << shown(s) << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", \"" : "\"") << shown(l[i]) << '"';
    *os << ']';
}
