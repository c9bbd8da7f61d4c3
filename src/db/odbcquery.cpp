/*
 * Replaces variable names in an SQL text by their values and steps through the rows of the result.
 * The setters for the query and variables expand the text at once but only store a bad value as an
 * error, which ExpandedSQL and Fetch throw. Fetch opens the statement when the text has changed or
 * none is held, moves one row per call and frees the statement at the end, after which fields can
 * no longer be read.
 */
#include "odbcquery.h"

#include "sqllexer.h"

#include <QRegularExpression>

namespace {

struct TVariable
{
    QString name;
    QString value;
};

bool isNumber(const QString &value)
{
    // The anchors demand a number and nothing else: "5.", ".5" and "-1e3" pass, "1,5" and an empty
    // value do not.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return number.match(value).hasMatch();
}

bool isStringLiteral(const QString &value)
{
    // A quote inside must be doubled: 'it''s' passes, 'it's' does not.
    static const QRegularExpression literal(QStringLiteral("^'([^']|'')*'$"));
    return literal.match(value).hasMatch();
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Appends a value so that it stays one token: a negative number after a
// minus would start a comment, a literal after a letter a prefixed string,
// a literal after a literal one literal.
void appendValue(QString &out, const QString &value)
{
    // "5-" with the value -3 gives 5-(-3), and N with the value 'a' gives N 'a'. An empty `out`
    // makes `last` a null character, which matches none of the tests.
    const QChar last = out.isEmpty() ? QChar() : out.back();
    if ((value.startsWith(u'-') || value.startsWith(u'+')) && (last == u'-' || last == u'+'))
        out += u'(' + value + u')';
    else if (value.startsWith(u'\'') && (isWordCharacter(last) || last == u'\'' || last == u'&' || last == u'$'))
        out += u' ' + value;
    else
        out += value;
}

// A name inside a longer word leaves the rest of the word to start tokens
// of its own: a "$" anywhere in it could open a dollar quote ("1$q$" is a
// number and "$q$"), and a rest glued to a quote a prefixed string (E'…',
// X'…'), where the word had none.
bool restOpensQuoting(const QString &text, qsizetype at)
{
    qsizetype end = at;
    for (; end < text.size() && (isWordCharacter(text.at(end)) || text.at(end) == u'@' || text.at(end) == u'$'); ++end)
        if (text.at(end) == u'$')
            return true;
    // In "xE'a'" the name x leaves "E" before a quote and is not replaced. A name directly before
    // the quote has no rest and still is; ExpandQueryText then adds a space after a literal value.
    return end > at && end < text.size() && text.at(end) == u'\'';
}

// The variable whose name stands at `at` in code, the first in list order.
const TVariable *variableAt(const QString &text, const QByteArray &classes, qsizetype at,
                            const QList<TVariable> &variables)
{
    // Names match as plain prefixes, without a word boundary: with a listed before ab, the text
    // "ab" becomes the value of a followed by "b". A longer name must therefore come first.
    for (const TVariable &variable : variables) {
        const qsizetype end = at + variable.name.size();
        if (end > text.size() || !QStringView(text).sliced(at).startsWith(variable.name) || restOpensQuoting(text, end))
            continue;
        bool code = true;
        for (qsizetype k = at; k < end && code; ++k)
            code = classes.at(k) == 0;
        if (code)
            return &variable;
    }
    return nullptr;
}

} // namespace

TQueryExpansion ExpandQueryText(const QStringList &query, const QStringList &variables)
{
    QList<TVariable> parsed;
    for (const QString &line : variables) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        TVariable variable{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()};
        if (variable.name.isEmpty())
            continue;
        // One bad value stops the whole expansion, even when the query does not use that variable,
        // and the lines come back unexpanded.
        if (!isNumber(variable.value) && !isStringLiteral(variable.value))
            return {query, QStringLiteral("Значение переменной %1 не является числом или строкой в кавычках")
                               .arg(variable.name)};
        parsed.append(variable);
    }
    if (query.isEmpty())
        return {};
    // The lines as the statement sends them, so that quoting and comments
    // that span lines are read as the server reads them.
    const QString text = SQLLinesText(query);
    const QByteArray classes = SqlCharacterClasses(text);
    QString out;
    out.reserve(text.size());
    // `i` and `classes` refer to the original text, never to `out`, so a name inside an inserted
    // value is not expanded again.
    for (qsizetype i = 0; i < text.size();) {
        if (classes.at(i) == 0) {
            if (const TVariable *match = variableAt(text, classes, i, parsed)) {
                appendValue(out, match->value);
                i += match->name.size();
                // The value's last quote and the quote that follows in the text would read as a
                // doubled quote and join the two literals.
                if (match->value.endsWith(u'\'') && i < text.size() && text.at(i) == u'\'')
                    out += u' ';
                continue;
            }
        }
        out += text.at(i);
        ++i;
    }
    return {SQLTextLines(out), QString()};
}

// --- the component ---------------------------------------------------------

TODBCCustomQuery::TODBCCustomQuery(QObject *owner) : QObject(owner) {}

TODBCCustomQuery::~TODBCCustomQuery()
{
    freeStatement();
}

void TODBCCustomQuery::fail(const QString &text) const
{
    throw EODBCQueryException(objectName() + QLatin1String(" : ") + text);
}

void TODBCCustomQuery::changed()
{
    // Makes the next Fetch open the query again, even in the middle of a result.
    m_changed = true;
    expand();
}

void TODBCCustomQuery::setQuery(const QStringList &lines)
{
    if (lines == m_query)
        return;
    m_query = lines;
    changed();
}

void TODBCCustomQuery::setVariables(const QStringList &lines)
{
    if (lines == m_variables)
        return;
    m_variables = lines;
    changed();
}

QString TODBCCustomQuery::Text() const
{
    return SQLLinesText(m_expanded);
}

void TODBCCustomQuery::setText(const QString &text)
{
    m_expanded = SQLTextLines(text);
    m_expansionError.clear();
}

void TODBCCustomQuery::expand()
{
    const TQueryExpansion expansion = ExpandQueryText(m_query, m_variables);
    m_expanded = expansion.lines;
    m_expansionError = expansion.error;
}

QStringList TODBCCustomQuery::ExpandedSQL()
{
    if (m_changed)
        expand();
    if (!m_expansionError.isEmpty())
        fail(m_expansionError);
    return m_expanded;
}

void TODBCCustomQuery::SetVariable(const QString &name, const QString &value, bool quoted)
{
    const QString trimmedName = name.trimmed();
    QString text = value.trimmed();
    // A "=" in the name would move the split, since ExpandQueryText divides the stored line at the
    // first one.
    if (trimmedName.isEmpty() || trimmedName.contains(u'='))
        fail(QStringLiteral("Недопустимое имя переменной %1").arg(trimmedName));
    if (quoted)
        text = u'\'' + text.replace(u'\'', QLatin1String("''")) + u'\'';
    else if (!isNumber(text))
        fail(QStringLiteral("Значение переменной %1 не является числом").arg(trimmedName));
    // Fetch sets this flag when it opens the query: the first variable set afterwards empties the
    // list, so a new set has to be given in full. A value refused above leaves the old list alone.
    if (m_resetVariables) {
        m_variables.clear();
        m_resetVariables = false;
    }
    m_variables.append(trimmedName + QLatin1String(" = ") + text);
    changed();
}

void TODBCCustomQuery::createStatement()
{
    // Held locally until it has a connection; a failure below destroys it and leaves m_statement
    // empty.
    auto statement = std::make_unique<TODBCStatement>();
    statement->setExecuteMethod(emExecDirect);
    statement->setCursorType(ctFORWARD_ONLY);
    statement->setUniDirectional(true);
    if (OnGetConnection) {
        statement->setODBCConnection(nullptr);
        OnGetConnection(this, statement.get());
        if (!statement->ODBCConnection())
            fail(QStringLiteral("По событию OnGetConnection не установлен ODBCConnection"));
    } else {
        if (!m_connection)
            fail(QStringLiteral("Невозможно получить коннекцию"));
        statement->setODBCConnection(m_connection);
    }
    m_statement = std::move(statement);
}

void TODBCCustomQuery::freeStatement()
{
    if (!m_statement)
        return;
    // The handler is handed the statement, so it has to run before the statement is destroyed.
    if (OnFreeConnection)
        OnFreeConnection(this, m_statement.get());
    m_statement.reset();
}

bool TODBCCustomQuery::Fetch()
{
    if (m_changed || !m_statement) {
        expand();
        if (!m_expansionError.isEmpty())
            fail(m_expansionError);
        m_changed = false;
        m_resetVariables = true;
        if (!m_statement)
            createStatement();
        m_statement->Close();
        m_statement->setSQL(m_expanded);
        m_statement->Open();
        m_statement->First();
        m_firstRowPending = true;
    }
    // For two rows, the first call opens and stays on row one, the second moves to row two, and
    // the third finds the end. Without the flag the opening call would step over row one.
    if (m_firstRowPending)
        m_firstRowPending = false;
    else
        m_statement->Next();
    if (m_statement->Eof()) {
        // With no statement left, a further Fetch runs the query again from its start.
        freeStatement();
        return false;
    }
    return true;
}

TODBCStatement &TODBCCustomQuery::current() const
{
    if (!m_statement)
        throw EODBCFatalError(QStringLiteral("Не могу выполнить при неактивном SQL предложении"));
    return *m_statement;
}

void TODBCCustomQuery::FieldValue(const QString &name, QVariant &value) const
{
    current().GetFieldValue(name, value);
}

TODBCField *TODBCCustomQuery::FieldByName(const QString &name) const
{
    return current().FieldByName(name);
}
