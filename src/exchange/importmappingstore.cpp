/*
 * Keeps column mappings in a side table of the database, one row per header, found by a hash of
 * the header's titles. Reading and writing both probe for the table first and do nothing without
 * it. A mapping is stored as lines of text, so the newline joined on in writing must stay the one
 * split on in reading.
 */
#include "importmappingstore.h"

#include "model/fieldvalue.h"

#include "db/odbcconnection.h"
#include "db/odbcerror.h"
#include "db/odbcstatement.h"
#include "db/sqlliteral.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {

const QString kTable = QStringLiteral("tavrel_import_mappings");

bool tablePresent(TODBCConnection &connection)
{
    TODBCStatement statement;
    try {
        // WHERE 1 = 0 lets the probe name the table without counting its rows; an ODBC error is
        // taken as no table.
        statement.OpenQuery(QStringLiteral("SELECT COUNT(*) FROM ") + kTable + QStringLiteral(" WHERE 1 = 0"), &connection);
        statement.Close();
        return true;
    } catch (const EODBCException &) {
        return false;
    }
}

} // namespace

QString HeaderKey(const QStringList &header)
{
    QStringList folded;
    for (const QString &title : header)
        folded.append(title.simplified().toCaseFolded());
    // The separator keeps the titles apart, so ("a b", "c") and ("a", "b c") get different keys.
    // The order of the titles counts too.
    return QString::fromLatin1(
        QCryptographicHash::hash(folded.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha1).toHex());
}

std::optional<TImportMapping> RememberedMapping(TODBCConnection &connection, const QStringList &header)
{
    if (!tablePresent(connection))
        return std::nullopt;
    TODBCStatement statement;
    statement.OpenQuery(QStringLiteral("SELECT mapping FROM ") + kTable + QStringLiteral(" WHERE header_key = ?"),
                        &connection, {HeaderKey(header)});
    std::optional<TImportMapping> found;
    if (statement.FetchRow())
        found = MappingFromPairs(header, FieldText(*statement.Fields(0)).split(u'\n', Qt::SkipEmptyParts));
    statement.Close();
    return found;
}

bool RememberMapping(TODBCConnection &connection, const QStringList &header, const TImportMapping &mapping)
{
    if (!tablePresent(connection))
        return false;
    const QString key = SqlQuoted(HeaderKey(header));
    TODBCStatement statement;
    statement.setODBCConnection(&connection);
    statement.setExecuteMethod(emExecDirect);
    // Delete and insert share one transaction, so a failed insert keeps the older mapping.
    // Auto-commit is on afterwards whatever it was before, so a caller must not be inside a
    // transaction of its own.
    connection.setAutoCommit(acAutoCommit_Off);
    try {
        statement.setSQLText(QStringLiteral("DELETE FROM ") + kTable + QStringLiteral(" WHERE header_key = ") + key);
        statement.ExecSQL();
        statement.setSQLText(QStringLiteral("INSERT INTO ") + kTable
                             + QStringLiteral(" (header_key, header_text, mapping, changed_at) VALUES (") + key + u','
                             + SqlQuoted(header.join(u'\n')) + u',' + SqlQuoted(MappingPairs(header, mapping).join(u'\n'))
                             + u','
                             + SqlQuoted(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")))
                             + u')');
        statement.ExecSQL();
        statement.Commit();
    } catch (...) {
        // A failing rollback is swallowed so that the caller gets the first error.
        try {
            statement.Rollback();
        } catch (const EODBCException &) {
        }
        connection.setAutoCommit(acAutoCommit_On);
        throw;
    }
    connection.setAutoCommit(acAutoCommit_On);
    return true;
}
