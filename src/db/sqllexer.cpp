/*
 * Cuts SQL into tokens in one forward scan and, on top of that, marks the characters that either
 * server reads as comment or quoted text. TLexer::step chooses the token type from the character
 * at m_i and a short lookahead, a helper finds the end where needed, and take() stores the text
 * and moves m_i there. Tokens therefore join up without gaps, which SqlCharacterClasses relies on
 * to turn their lengths into positions.
 */
#include "sqllexer.h"

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'@';
}

bool isWordPart(QChar c)
{
    // A $ continues a word but does not start one, so a$b is one word and its $ opens no dollar
    // quote.
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'$';
}

bool isTagStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isTagPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

class TLexer
{
public:
    TLexer(const QString &sql, TSqlRules rules) : m_sql(sql), m_n(sql.size()), m_rules(rules) {}

    QList<TSqlToken> run()
    {
        while (m_i < m_n)
            step();
        // Moves the list out, so a lexer serves for one run.
        return std::move(m_tokens);
    }

private:
    // Past the end this gives a null character, which matches no delimiter, so lookahead needs no
    // bounds check.
    QChar at(qsizetype k) const { return k < m_n ? m_sql.at(k) : QChar(); }
    bool postgres() const { return m_rules == TSqlRules::PostgreSQL; }

    void take(TSqlTokenType type, qsizetype end)
    {
        // The end must lie beyond m_i, or run() would not finish; step() passes at least m_i + 1.
        end = qMin(end, m_n);
        m_tokens.append({type, m_sql.mid(m_i, end - m_i)});
        m_i = end;
    }

    // The end of a text quoted by `close`, a doubled `close` standing for
    // itself; with `backslash` a backslash escapes the next character.
    qsizetype quotedEnd(qsizetype j, QChar close, bool doubling, bool backslash) const
    {
        // For 'it''s' the scan starts at 1, skips the pair at 3 and 4, and returns 7, just past
        // the closing quote at 6. Unclosed text runs to the end of the input.
        while (j < m_n) {
            const QChar c = m_sql.at(j);
            if (backslash && c == u'\\') {
                j += 2;
                continue;
            }
            if (c == close) {
                if (doubling && at(j + 1) == close) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return m_n;
    }

    // PostgreSQL nests block comments; SQLite ends one at the first "*/".
    qsizetype blockCommentEnd(qsizetype j) const
    {
        int depth = 1;
        while (j < m_n) {
            if (m_sql.at(j) == u'*' && at(j + 1) == u'/') {
                j += 2;
                if (--depth == 0 || !postgres())
                    return j;
                continue;
            }
            if (postgres() && m_sql.at(j) == u'/' && at(j + 1) == u'*') {
                j += 2;
                ++depth;
                continue;
            }
            ++j;
        }
        return m_n;
    }

    // $tag$ … $tag$ of PostgreSQL; -1 when the "$" opens none.
    qsizetype dollarQuotedEnd() const
    {
        // In $a$x$a$ the delimiter is $a$, found again at 4, so the end is 7. A parameter such as
        // $1 fails the tag test and gives -1.
        qsizetype j = m_i + 1;
        if (isTagStart(at(j))) {
            while (j < m_n && isTagPart(m_sql.at(j)))
                ++j;
        }
        if (at(j) != u'$')
            return -1;
        const QStringView delimiter = QStringView(m_sql).sliced(m_i, j + 1 - m_i);
        const qsizetype close = QStringView(m_sql).indexOf(delimiter, j + 1);
        return close < 0 ? m_n : close + delimiter.size();
    }

    void step()
    {
        const QChar c = m_sql.at(m_i);
        qsizetype j = m_i + 1;
        if (c.isSpace()) {
            while (j < m_n && m_sql.at(j).isSpace())
                ++j;
            take(TSqlTokenType::Space, j);
        } else if (c == u'-' && at(j) == u'-') {
            while (j < m_n && m_sql.at(j) != u'\n')
                ++j;
            take(TSqlTokenType::Comment, j);
        } else if (c == u'/' && at(j) == u'*') {
            take(TSqlTokenType::Comment, blockCommentEnd(j + 1));
        } else if (c == u'\'') {
            take(TSqlTokenType::Literal, quotedEnd(j, c, true, false));
        } else if (c == u'"') {
            take(TSqlTokenType::QuotedName, quotedEnd(j, c, true, false));
        } else if (!postgres() && c == u'[') {
            // No doubling for brackets: [a]] is the name [a] followed by a symbol.
            take(TSqlTokenType::QuotedName, quotedEnd(j, u']', false, false));
        } else if (!postgres() && c == u'`') {
            take(TSqlTokenType::QuotedName, quotedEnd(j, c, true, false));
        } else if (const qsizetype dollar = postgres() && c == u'$' ? dollarQuotedEnd() : -1; dollar >= 0) {
            take(TSqlTokenType::Literal, dollar);
        } else if (c == u'#' && j < m_n && isWordStart(m_sql.at(j))) {
            while (j < m_n && isWordPart(m_sql.at(j)))
                ++j;
            take(TSqlTokenType::Temporary, j);
        } else if (isWordStart(c)) {
            // The word stops at a quote, so a lone E or e directly before one is a string prefix.
            // The length test keeps nameE'x' a word and an ordinary literal.
            while (j < m_n && isWordPart(m_sql.at(j)))
                ++j;
            // E'…' of PostgreSQL: a string with backslash escapes.
            if (postgres() && j == m_i + 1 && (c == u'E' || c == u'e') && at(j) == u'\'')
                take(TSqlTokenType::Literal, quotedEnd(j + 1, u'\'', true, true));
            else
                take(TSqlTokenType::Word, j);
        } else if (c.isDigit()) {
            while (j < m_n && (m_sql.at(j).isDigit() || m_sql.at(j) == u'.'))
                ++j;
            take(TSqlTokenType::Number, j);
        } else if (c == u'?') {
            take(TSqlTokenType::Parameter, j);
        } else {
            take(TSqlTokenType::Symbol, j);
        }
    }

    // A reference: the text must outlive the lexer, as it does within the single expression in
    // TokenizeSql.
    const QString &m_sql;
    const qsizetype m_n;
    const TSqlRules m_rules;
    qsizetype m_i = 0;
    QList<TSqlToken> m_tokens;
};

} // namespace

QList<TSqlToken> TokenizeSql(const QString &sql, TSqlRules rules)
{
    return TLexer(sql, rules).run();
}

QByteArray SqlCharacterClasses(const QString &sql)
{
    QByteArray classes(sql.size(), '\0');
    // The bits of both readings are combined. For [a] SQLite sees a quoted name and PostgreSQL
    // plain code, so the three characters get kSqlInQuoted.
    for (const TSqlRules rules : {TSqlRules::SQLite, TSqlRules::PostgreSQL}) {
        qsizetype at = 0;
        for (const TSqlToken &token : TokenizeSql(sql, rules)) {
            char bit = 0;
            if (token.type == TSqlTokenType::Comment)
                bit = kSqlInComment;
            else if (token.type == TSqlTokenType::Literal || token.type == TSqlTokenType::QuotedName)
                bit = kSqlInQuoted;
            if (bit)
                for (qsizetype k = at; k < at + token.text.size(); ++k)
                    classes[k] = char(classes[k] | bit);
            at += token.text.size();
        }
    }
    return classes;
}
