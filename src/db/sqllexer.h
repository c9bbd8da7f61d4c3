#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The one reader of SQL text in the ODBC layer: the dialect rewrites and
// splits batches with it, the query component replaces its placeholders with
// it and the statement cuts its text into lines with it, so that all three
// agree on what is quoted text, a quoted name or a comment.
//
// The two servers differ in their quoting: SQLite knows '…', "…", […] and
// `…`, and ends a comment at the first "*/"; PostgreSQL knows '…', E'…'
// (with backslash escapes), "…" and $tag$…$tag$, and nests comments.

enum class TSqlTokenType { Space, Comment, Literal, QuotedName, Word, Number, Parameter, Temporary, Symbol };

struct TSqlToken
{
    TSqlTokenType type;
    QString text;
};

enum class TSqlRules { SQLite, PostgreSQL };

// Splits SQL into tokens as the given server reads it, keeping every
// character: joining the texts of the tokens gives the input back.
QList<TSqlToken> TokenizeSql(const QString &sql, TSqlRules rules);

// What each character of a text is for the servers together, one byte per
// character: 0 for code on both, otherwise a combination of the bits below
// (a character that one server reads as a comment and the other as a
// literal has both). Placeholders are replaced only in code; a line end is a
// line of the statement only outside quoted text.
enum : char { kSqlInComment = 1, kSqlInQuoted = 2 };
QByteArray SqlCharacterClasses(const QString &sql);

