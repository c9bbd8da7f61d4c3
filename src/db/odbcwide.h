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

// A text for a call that takes it wide (UTF-16) or, for a driver without
// wide calls, narrow in UTF-8: unixODBC converts a wide call for such a
// driver keeping one byte of every UTF-16 unit once the text holds a
// surrogate pair, so that "Ч" arrives as a quote.
class DriverText
{
public:
    DriverText(const QString &text, bool narrow) : m_narrow(narrow)
    {
        if (narrow)
            m_utf8 = text.toUtf8();
        else
            m_wide = text, m_wide.detach();
    }
    bool narrow() const { return m_narrow; }
    SQLWCHAR *wide() { return reinterpret_cast<SQLWCHAR *>(m_wide.data()); }
    SQLCHAR *utf8() { return reinterpret_cast<SQLCHAR *>(m_utf8.data()); }
    // Characters of the wide form, bytes of the narrow one.
    SQLINTEGER length() const { return SQLINTEGER(m_narrow ? m_utf8.size() : m_wide.size()); }

private:
    bool m_narrow;
    QString m_wide;
    QByteArray m_utf8;
};

inline SQLRETURN execDirect(SQLHSTMT handle, DriverText &text)
{
    return text.narrow() ? SQLExecDirect(handle, text.utf8(), SQL_NTS) : SQLExecDirectW(handle, text.wide(), SQL_NTS);
}

inline SQLRETURN prepare(SQLHSTMT handle, DriverText &text)
{
    return text.narrow() ? SQLPrepare(handle, text.utf8(), SQL_NTS) : SQLPrepareW(handle, text.wide(), SQL_NTS);
}

} // namespace odbcwide
