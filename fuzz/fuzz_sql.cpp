// The SQL lexer, the dialect's rewriting and splitting, and the "@"
// expansion. The input is a query text, a NUL byte and a value. The lexer
// keeps every character; a value replaces "@v" only in code, so the
// statement the servers read has the same structure whatever the value is:
// the same tokens but for the contents of literals.

#include "fuzzcheck.h"

#include "db/dialect.h"
#include "db/odbcquery.h"
#include "db/odbcstatement.h"
#include "db/sqlliteral.h"
#include "db/sqllexer.h"
#include "db/storabletext.h"

#include <QByteArray>
#include <QString>

namespace {

QStringList masked(const QString &sql, TSqlRules rules)
{
    QStringList out;
    for (const TSqlToken &token : TokenizeSql(sql, rules)) {
        if (token.type == TSqlTokenType::Space)
            continue;
        out.append(token.type == TSqlTokenType::Literal ? QStringLiteral("'") : token.text);
    }
    return out;
}

QString expanded(const QStringList &query, const QString &value)
{
    const TQueryExpansion result = ExpandQueryText(query, {QStringLiteral("@v = ") + value});
    FuzzCheck(result.error.isEmpty(), QStringLiteral("a quoted value was refused: ") + result.error);
    return SQLLinesText(result.lines);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const QString sql = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    const QString value = split < 0 ? QString() : QString::fromUtf8(bytes.mid(split + 1));

    for (const TSqlRules rules : {TSqlRules::SQLite, TSqlRules::PostgreSQL}) {
        QString joined;
        for (const TSqlToken &token : TokenizeSql(sql, rules))
            joined += token.text;
        FuzzCheck(joined == sql, QStringLiteral("the tokens do not give the text back"));
    }
    for (const TDialect::Kind kind : {TDialect::SQLite, TDialect::PostgreSQL}) {
        const TDialect dialect(kind);
        const QStringList statements = dialect.statements(sql);
        FuzzCheck(!statements.isEmpty(), QStringLiteral("a batch without statements"));
        for (const QString &statement : statements)
            FuzzCheck(dialect.parameterCount(statement) >= 0, QStringLiteral("a negative parameter count"));
        dialect.adapt(sql);
    }

    const QStringList query = SQLTextLines(sql);
    FuzzCheck(SQLTextLines(SQLLinesText(query)) == query, QStringLiteral("the lines of a text change when joined"));
    // A value that cannot be stored (NUL) never becomes a literal.
    if (!UnstorableTextReason(value).isEmpty()) {
        bool refused = false;
        try {
            SqlQuoted(value);
        } catch (const ETextRefused &) {
            refused = true;
        }
        FuzzCheck(refused, QStringLiteral("a text that cannot be stored was quoted"));
        return 0;
    }
    const QString withValue = expanded(query, SqlQuoted(value));
    const QString withOther = expanded(query, QStringLiteral("'z'"));
    for (const TSqlRules rules : {TSqlRules::SQLite, TSqlRules::PostgreSQL})
        FuzzCheck(masked(withValue, rules) == masked(withOther, rules),
                  QStringLiteral("a value changed the structure of the statement: ") + withValue);
    return 0;
}
