#include "dialect.h"

#include "sqllexer.h"

#include <QList>

namespace {

using Token = TSqlToken;
using TokenType = TSqlTokenType;

bool significant(const Token &token)
{
    return token.type != TokenType::Space && token.type != TokenType::Comment;
}

// Steps over spaces and comments in the direction of step (-1 or +1) and gives nullptr at either
// end of the text. The pointer leads into the list, so the list must not grow or shrink while it
// is used.
const Token *neighbour(const QList<Token> &tokens, qsizetype at, int step)
{
    for (qsizetype k = at + step; k >= 0 && k < tokens.size(); k += step)
        if (significant(tokens.at(k)))
            return &tokens.at(k);
    return nullptr;
}

bool stringOperand(const Token *token)
{
    return token && (token->type == TokenType::Literal || token->type == TokenType::Parameter);
}

bool isWord(const Token *token, QLatin1String word)
{
    // Accepts nullptr, so the result of neighbour() can be passed on unchecked.
    return token && token->type == TokenType::Word && token->text.compare(word, Qt::CaseInsensitive) == 0;
}

// "#name" of a server batch names a temporary table of the session. Here it
// is always named in the schema of the session's temporary tables, so that
// a batch never reads, writes or drops a permanent table of that name.
QString temporaryName(const QString &text, TDialect::Kind kind)
{
    const QLatin1String schema = kind == TDialect::PostgreSQL ? QLatin1String("pg_temp.") : QLatin1String("temp.");
    return schema + QStringLiteral("tmp_") + text.mid(1);
}

TSqlRules lexerRules(TDialect::Kind kind)
{
    // Generic takes the SQLite rules; only parameterCount() gets here with that kind, since the
    // other callers return early for it.
    return kind == TDialect::PostgreSQL ? TSqlRules::PostgreSQL : TSqlRules::SQLite;
}

// Where a token stands in the column list of "CREATE TABLE #name (...)".
class TTemporaryColumns
{
public:
    // Takes the next significant token, before it is rewritten.
    void step(const Token &token, const Token *next)
    {
        if (isWord(&token, QLatin1String("TABLE")) && next && next->type == TokenType::Temporary) {
            m_named = true;
        } else if (token.type == TokenType::Symbol && token.text == QLatin1String("(")) {
            if (m_named || m_depth > 0)
                ++m_depth;
            m_named = false;
        } else if (token.type == TokenType::Symbol && token.text == QLatin1String(")")) {
            m_depth = qMax(0, m_depth - 1);
        } else if (token.type == TokenType::Symbol && token.text == QLatin1String(";")) {
            m_named = false;
            m_depth = 0;
        }
    }
    // The token is a column's type: it follows the column's name directly.
    static bool isType(const Token *previous)
    {
        return previous && (previous->type == TokenType::Word || previous->type == TokenType::QuotedName);
    }
    bool inColumns() const { return m_depth == 1; }

private:
    bool m_named = false; // "CREATE TABLE #name" read, its "(" not yet
    int m_depth = 0;      // parentheses open inside the column list
};

// The tokens of the text with the rewrites of the given dialect applied.
QList<Token> adaptedTokens(const QString &sql, TDialect::Kind kind)
{
    QList<Token> tokens = TokenizeSql(sql, lexerRules(kind));
    TTemporaryColumns columns;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        Token &token = tokens[i];
        if (significant(token))
            columns.step(token, neighbour(tokens, i, +1));
        if (kind == TDialect::PostgreSQL && columns.inColumns() && isWord(&token, QLatin1String("datetime"))
            && TTemporaryColumns::isType(neighbour(tokens, i, -1))) {
            // The original server's date type, as databases made before
            // the shipped types named timestamp still hold it.
            token.text = QStringLiteral("timestamp");
        } else if (token.type == TokenType::Symbol && token.text == QLatin1String("+")) {
            if (stringOperand(neighbour(tokens, i, -1)) || stringOperand(neighbour(tokens, i, +1)))
                token.text = QStringLiteral("||");
        } else if (token.type == TokenType::Word && kind == TDialect::PostgreSQL
                   && token.text.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0) {
            token.text = QStringLiteral("ILIKE");
        } else if (isWord(&token, QLatin1String("TABLE")) && isWord(neighbour(tokens, i, -1), QLatin1String("CREATE"))) {
            const Token *next = neighbour(tokens, i, +1);
            if (next && next->type == TokenType::Temporary)
                token.text = QStringLiteral("TEMP ") + token.text;
        } else if (token.type == TokenType::Temporary) {
            token.text = temporaryName(token.text, kind);
        }
    }
    return tokens;
}

} // namespace

TDialect TDialect::fromDbmsName(const QString &dbmsName)
{
    if (dbmsName.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
        return TDialect(SQLite);
    if (dbmsName.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        return TDialect(PostgreSQL);
    return TDialect(Generic);
}

QString TDialect::name() const
{
    switch (m_kind) {
    case SQLite: return QStringLiteral("SQLite");
    case PostgreSQL: return QStringLiteral("PostgreSQL");
    case Generic: break;
    }
    return QStringLiteral("ODBC");
}

QString TDialect::adapt(const QString &sql) const
{
    if (m_kind == Generic)
        return sql;
    QString out;
    out.reserve(sql.size() + 16);
    // Spaces and comments are tokens too, so joining all the texts gives back the statement with
    // only the rewritten tokens changed.
    for (const Token &token : adaptedTokens(sql, m_kind))
        out += token.text;
    return out;
}

namespace {

bool startsStatement(const Token &token)
{
    static const QLatin1String words[] = {
        QLatin1String("CREATE"), QLatin1String("INSERT"),  QLatin1String("UPDATE"),  QLatin1String("DELETE"),
        QLatin1String("DROP"),   QLatin1String("EXEC"),    QLatin1String("EXECUTE"), QLatin1String("DECLARE"),
        QLatin1String("TRUNCATE"), QLatin1String("ALTER"),
    };
    for (const QLatin1String word : words)
        if (isWord(&token, word))
            return true;
    return false;
}

// Collects the tokens of one statement of a batch and knows whether a
// keyword continues it or starts the next one.
struct StatementBuilder
{
    QString text;
    QString firstWord;
    QString secondWord;
    bool hasSelect = false; // an INSERT ... SELECT or WITH ... SELECT has its SELECT
    bool hasSet = false;    // an UPDATE ... SET has its SET
    const Token *previous = nullptr;

    bool empty() const { return firstWord.isEmpty(); }

    bool createsRoutine() const
    {
        // These are compared with the second word after CREATE. OR stands for CREATE OR REPLACE,
        // where the kind of object comes later, so any such statement runs up to the semicolon.
        static const QLatin1String routines[] = {QLatin1String("TRIGGER"), QLatin1String("FUNCTION"),
                                                 QLatin1String("PROCEDURE"), QLatin1String("RULE"),
                                                 QLatin1String("OR")};
        for (const QLatin1String routine : routines)
            if (secondWord == routine)
                return true;
        return false;
    }

    bool startsNext(const Token &token, int depth) const
    {
        // Inside parentheses a keyword belongs to a subquery or a list, and an empty builder has
        // nothing to end.
        if (depth > 0 || empty())
            return false;
        // A trigger or routine holds statements of its own; only ";" ends it.
        if (firstWord == QLatin1String("CREATE") && createsRoutine())
            return false;
        if (startsStatement(token))
            return true;
        // The first SET after UPDATE is part of it; any other SET begins a statement of its own.
        if (isWord(&token, QLatin1String("SET")))
            return !(firstWord == QLatin1String("UPDATE") && !hasSet);
        if (isWord(&token, QLatin1String("SELECT"))) {
            // The first SELECT at the outer level belongs to the INSERT or WITH, a second one does
            // not. VALUES counts as that SELECT, so INSERT INTO t VALUES (1) SELECT 2 gives two
            // statements.
            if ((firstWord == QLatin1String("INSERT") || firstWord == QLatin1String("WITH")) && !hasSelect)
                return false;
            // CREATE VIEW v AS SELECT, CREATE TABLE t AS SELECT go on.
            return !(isWord(previous, QLatin1String("UNION")) || isWord(previous, QLatin1String("ALL"))
                     || isWord(previous, QLatin1String("AS"))
                     || isWord(previous, QLatin1String("EXCEPT")) || isWord(previous, QLatin1String("INTERSECT")));
        }
        return false;
    }

    void add(const Token &token, int depth)
    {
        text += token.text;
        if (!significant(token))
            return;
        const bool first = empty();
        if (first)
            firstWord = token.text.toUpper();
        else if (secondWord.isEmpty())
            secondWord = token.text.toUpper();
        // Only the outer level counts: in WITH c AS (SELECT 1) SELECT * FROM c the inner SELECT
        // must not set the flag, or the outer one would be cut off.
        if (!first && depth == 0 && (isWord(&token, QLatin1String("SELECT")) || isWord(&token, QLatin1String("VALUES"))))
            hasSelect = true;
        else if (!first && isWord(&token, QLatin1String("SET")))
            hasSet = true;
        // Points into the token list of statements(), which is const and outlives the builder.
        previous = &token;
    }
};

} // namespace

QStringList TDialect::statements(const QString &sql) const
{
    if (m_kind == Generic)
        return {sql};
    QStringList result;
    StatementBuilder current;
    const auto finish = [&] {
        const QString trimmed = current.text.trimmed();
        // The builder is reset before the checks, so a dropped statement leaves nothing behind for
        // the next one. SET NOCOUNT ON SELECT 1 comes out as SELECT 1 alone, because SELECT ends
        // the SET.
        current = StatementBuilder();
        // SET NOCOUNT of a server batch has no meaning here.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("SET NOCOUNT"), Qt::CaseInsensitive))
            return;
        result.append(trimmed);
    };
    // The rewrites keep every keyword that decides where a statement ends.
    const QList<Token> tokens = adaptedTokens(sql, m_kind);
    int depth = 0;
    for (const Token &token : tokens) {
        if (token.type == TokenType::Symbol && token.text == QLatin1String(";")) {
            finish();
            continue;
        }
        // Asked before the token is added, since a keyword that starts a statement must land in
        // the new builder.
        if (current.startsNext(token, depth))
            finish();
        current.add(token, depth);
        if (token.type == TokenType::Symbol && token.text == QLatin1String("("))
            ++depth;
        else if (token.type == TokenType::Symbol && token.text == QLatin1String(")"))
            depth = qMax(0, depth - 1);
    }
    finish();
    // A batch with nothing to run still gives one empty statement, so the list always has a first
    // element.
    if (result.isEmpty())
        result.append(QString());
    return result;
}

int TDialect::parameterCount(const QString &statement) const
{
    int count = 0;
    // Counts tokens, not characters, so whatever the lexer takes as part of a literal or comment
    // adds nothing.
    for (const Token &token : TokenizeSql(statement, lexerRules(m_kind)))
        count += token.type == TokenType::Parameter ? 1 : 0;
    return count;
}

bool TDialect::isPlainIdentifier(const QString &name)
{
    if (name.isEmpty() || name[0].isDigit())
        return false;
    // Letters of any alphabet pass, but dots, spaces and quotes do not, so a name with a schema in
    // front is refused.
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != u'_')
            return false;
    return true;
}

QString TDialect::procedureCall(const QString &name, const QStringList &arguments) const
{
    // The name goes into the text unquoted, hence this test. An empty result means that no call
    // can be made, which is also the answer for SQLite.
    if (!isPlainIdentifier(name))
        return QString();
    switch (m_kind) {
    case SQLite:
        return QString();
    case PostgreSQL:
        // The arguments are joined as they stand and must already be SQL text. With f and two "?"
        // this gives SELECT * FROM f(?, ?), and the generic form below gives EXEC f ?, ?.
        return QStringLiteral("SELECT * FROM ") + name + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) +
               QLatin1Char(')');
    case Generic:
        break;
    }
    return QStringLiteral("EXEC ") + name + (arguments.isEmpty() ? QString() : QLatin1Char(' ') + arguments.join(QStringLiteral(", ")));
}
