/*
 * Turns a failed ODBC call into an exception. CheckODBCResult throws on SQL_ERROR, and the
 * exception reads the diagnostic records of the most specific handle while it is being built,
 * repairs their text and joins them into one message. If there are no records, the message names
 * the failed call instead.
 */
#include "odbcerror.h"

#include "odbcwide.h"

#include <QStringDecoder>

#include <sqlext.h>

namespace {

// The records of the most specific handle given, as the ODBC 2 SQLError did.
struct DiagHandle
{
    SQLSMALLINT type;
    SQLHANDLE handle;
};

DiagHandle mostSpecific(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt)
{
    if (stmt)
        return {SQL_HANDLE_STMT, stmt};
    if (dbc)
        return {SQL_HANDLE_DBC, dbc};
    return {SQL_HANDLE_ENV, env};
}

} // namespace

// Undoes UTF-8 bytes that were each widened to a character of their own: "Д" is D0 94 in UTF-8,
// arrives as U+00D0 U+0094 and becomes "Д" again. Text with a character above U+00FF was not
// widened that way, plain ASCII needs no change, and bytes that are not valid UTF-8 are left as
// they came.
QString EODBCInfo::undoByteWidening(const QString &text)
{
    bool high = false;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return text;
        high = high || c.unicode() >= 0x80;
    }
    if (!high)
        return text;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(text.toLatin1());
    return utf8.hasError() ? text : decoded;
}

QList<TODBCDetail> EODBCInfo::collect(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt)
{
    QList<TODBCDetail> details;
    const DiagHandle diag = mostSpecific(env, dbc, stmt);
    if (!diag.handle)
        return details;
    // Records count from 1; the loop ends at the first number the handle has no record for.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[512] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(diag.type, diag.handle, record, state, &native, text, 511, &length);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        TODBCDetail detail;
        detail.SQLState = odbcwide::fromWide(state);
        detail.NativeError = native;
        // The reported length is that of the whole message even if it was cut to fit, so it is
        // held to the buffer: 600 becomes 511, and a negative length 0.
        detail.ErrorText =
            undoByteWidening(odbcwide::fromWide(text, qMin<qsizetype>(qMax<SQLSMALLINT>(length, 0), 511)));
        details.append(detail);
    }
    return details;
}

// Each record adds a space, its text and its state: "no such table" with state HY000 gives " no
// such table(HY000)".
QString EODBCInfo::composeMessage(const QList<TODBCDetail> &details)
{
    QString message;
    for (const TODBCDetail &detail : details)
        message += QLatin1Char(' ') + detail.ErrorText + QLatin1Char('(') + detail.SQLState + QLatin1Char(')');
    return message;
}

QString EODBCInfo::noDiagnosticsMessage(const char *call)
{
    const QString what = call && *call ? QStringLiteral("Вызов ODBC %1").arg(QLatin1String(call))
                                       : QStringLiteral("Вызов ODBC");
    return what + QStringLiteral(" не выполнен, а драйвер не сообщил причину.");
}

EODBCInfo::EODBCInfo(const QList<TODBCDetail> &details, const QString &sourceText, const char *call)
    : EODBCException(details.isEmpty() ? noDiagnosticsMessage(call) : composeMessage(details)), m_details(details),
      m_sourceText(sourceText)
{
}

EODBCInfo::EODBCInfo(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, const QString &sourceText, const char *call)
    : EODBCInfo(collect(env, dbc, stmt), sourceText, call)
{
}

// Only SQL_ERROR throws. Other codes, such as SQL_NO_DATA, SQL_SUCCESS_WITH_INFO or
// SQL_INVALID_HANDLE, pass without a sign, so a caller to whom they matter has to look at rc
// itself.
void CheckODBCResult(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, const QString &sourceText, SQLRETURN rc,
                     const char *call)
{
    if (rc == SQL_ERROR)
        throw EODBCError(env, dbc, stmt, sourceText, call);
}
