#pragma once

// QString and SQLWCHAR are both UTF-16 with 2-byte units on this platform,
// so wide ODBC calls take and give QString data without conversion.

#include <QString>

#include <sqlext.h>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the wide ODBC calls need 2-byte SQLWCHAR");

namespace odbcwide {

// A null-terminated wide copy that lives as long as the object.
class WideText
{
public:
    explicit WideText(const QString &text) : m_text(text) { m_text.detach(); }
    SQLWCHAR *data() { return reinterpret_cast<SQLWCHAR *>(m_text.data()); }
    SQLINTEGER length() const { return SQLINTEGER(m_text.size()); }

private:
    QString m_text;
};

inline QString fromWide(const SQLWCHAR *text, qsizetype units)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), units);
}

inline QString fromWide(const SQLWCHAR *text)
{
    qsizetype n = 0;
    while (text[n])
        ++n;
    return fromWide(text, n);
}

} // namespace odbcwide
