#include "queryrunner.h"

#include "decimal.h"
#include "docdate.h"
#include "docerror.h"
#include "moneywords.h"

#include "db/odbcconnection.h"
#include "db/odbcdatetime.h"
#include "db/odbcfield.h"
#include "db/odbcquery.h"
#include "db/odbcstatement.h"
#include "db/sqlliteral.h"

#include <QLocale>
#include <QSet>

#include <cmath>
#include <vector>

namespace {

const QString kRunCaption = QStringLiteral("идет выполнение запросов...");
const QString kReadCaption = QStringLiteral("идет чтение выборки...");

// The exact 64-bit parse comes first, so that long integers never pass through a double and lose
// digits. "007" gives "7", "12.0" gives "12" by the second way, and "12.5" returns false with out
// untouched.
bool integerText(const QString &text, QString &out)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (ok) {
        out = QString::number(v);
        return true;
    }
    // A driver may hand a whole number over as "12.0".
    const double d = QLocale::c().toDouble(t, &ok);
    // The bound lies just below 2^53, up to which a double holds every whole number exactly; it
    // also keeps the cast to qint64 in range.
    if (ok && std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) {
        out = QString::number(qint64(d));
        return true;
    }
    return false;
}

bool numberText(const QString &text, QString &out)
{
    QString t = text.trimmed();
    if (t.contains(QLatin1Char('e')) || t.contains(QLatin1Char('E'))) {
        bool ok = false;
        const double d = QLocale::c().toDouble(t, &ok);
        if (!ok || !std::isfinite(d))
            return false;
        // Exponent form is written out with six decimals before normalizeDecimal sees it: "1.5e3"
        // becomes "1500.000000", and "1e-7" becomes "0.000000".
        t = QString::number(d, 'f', 6);
    }
    if (!normalizeDecimal(t, QChar(u' '), QChar(u'.')))
        return false;
    out = toMoneyText(t);
    return true;
}

// A selection is held for the whole run. Its texts are kept without the
// room a conversion from UTF-8 leaves, and the texts a column repeats (a
// unit, a kind, a town) are kept once: the first few hundred distinct ones
// are remembered, so a column of distinct values costs one look-up a row.
class TValuePool
{
public:
    QString keep(QString text)
    {
        if (text.isEmpty())
            return text;
        const auto it = m_seen.constFind(text);
        if (it != m_seen.constEnd())
            return *it;
        text.squeeze();
        if (m_seen.size() < kRemembered)
            m_seen.insert(text);
        return text;
    }

private:
    static constexpr qsizetype kRemembered = 256;
    QSet<QString> m_seen;
};

enum class TLiteralUse { Procedure, Builder };

// The value of an input variable as SQL text of its type: integers and
// numbers as numerals, strings and dates as literals. For a procedure call
// the text is complete (a date as the ODBC date escape); for a builder query
// the query component quotes strings and dates itself, and a date goes as
// ISO text, which compares rightly with the ISO dates SQLite keeps and is
// read as a date by PostgreSQL. False when the value is not of its type.
bool inputLiteral(const TVar &in, TLiteralUse use, QString &literal)
{
    switch (in.Type) {
    case vtInteger:
        return SqlIntegerLiteral(in.Value, literal);
    case vtNumber:
        return SqlNumberLiteral(in.Value, literal);
    case vtDate: {
        // An empty date reaches a procedure as a bare NULL. A builder query has no such branch, so
        // its empty date goes on to ReadDocDate.
        if (use == TLiteralUse::Procedure && in.Value.trimmed().isEmpty()) {
            literal = QStringLiteral("NULL");
            return true;
        }
        const auto d = ReadDocDate(in.Value);
        if (!d)
            return false;
        literal = use == TLiteralUse::Procedure ? SqlDateLiteral(QDateTimeToDateTime(QDateTime(*d, QTime(0, 0))))
                                                : d->toString(QStringLiteral("yyyy-MM-dd"));
        return true;
    }
    // Any type code other than the three above is handled as a string and cannot fail.
    default:
        literal = use == TLiteralUse::Procedure ? SqlQuoted(in.Value) : in.Value;
        return true;
    }
}

TDocStep badValue(const TQue &query, const TVar &in)
{
    return TDocStep::failed(QStringLiteral("Параметр \"%1\" запроса \"%2\" имеет недопустимое значение \"%3\".")
                                .arg(in.Name, query.Name, in.Value));
}

} // namespace

bool ConvertResultValue(const QString &text, int type, QString &out)
{
    switch (type) {
    case vtInteger:
        return integerText(text, out);
    case vtNumber:
        return numberText(text, out);
    case vtDate: {
        const auto d = ReadDocDate(text);
        if (!d)
            return false;
        out = DocDateText(*d);
        return true;
    }
    default:
        out = text;
        return true;
    }
}

TQueryRunner::TQueryRunner(TODBCStatement &statement, const TVarList &documentVars, const TQueryHooks &hooks,
                           TDocMonitor *monitor, const bool *stop, TMissingNames *missing)
    : m_statement(statement)
    , m_vars(documentVars)
    , m_hooks(hooks)
    , m_monitor(monitor)
    , m_stop(stop)
    , m_missing(missing)
{
}

QString TQueryRunner::largeSelectionQuestion(int rows)
{
    const int form = RussianPluralForm(rows);
    const QString word = form == 1 ? QStringLiteral("строку") : form == 2 ? QStringLiteral("строки")
                                                                           : QStringLiteral("строк");
    return QStringLiteral("Выборка, вставляемая в таблицу, содержит %1 %2. Операция может занять много времени. "
                          "Хотите продолжить?")
        .arg(rows)
        .arg(word);
}

// The order inside the loop matters: the query runs, progress is reported and may stop the run,
// and only then is the result judged. Stopped and Declined are separate outcomes, so a caller can
// tell a stop from a refused large selection.
TDocStep TQueryRunner::runAll(QList<TQue> &queries)
{
    TProgress progress(m_monitor, m_stop, kRunCaption, int(queries.size()));
    for (qsizetype i = 0; i < queries.size(); ++i) {
        TQue &q = queries[i];
        // Set before run, because run may hand VarsOut straight to the host's hook.
        q.VarsOut.setMissingNames(m_missing);
        const TDocStep step = run(q);
        if (!step)
            return step;
        if (!progress.step(int(i + 1)))
            return TDocStep{TDocStep::Stopped, {}};
        // Also guards the access to VarsOut[0] below, and applies to queries of each kind.
        if (q.VarsOut.isEmpty())
            return TDocStep::failed(QStringLiteral("У запроса \"%1\" нет выходных переменных.").arg(q.Name));
        // The first output variable stands for the row count, which relies on the variables having
        // equally many values. Exactly 1000 rows pass without a question; 1001 bring it up.
        const int count = int(q.VarsOut[0].Values.size());
        // Nobody to ask (the command line): go on.
        if (count > LargeSelection && m_monitor &&
            !m_monitor->confirm(QStringLiteral("Подтверждение"), largeSelectionQuestion(count)))
            return TDocStep{TDocStep::Declined, {}};
    }
    return {};
}

// A query of kind 0 without a hook succeeds and fills nothing. Exceptions raised by the statement
// are not caught here and pass to the caller.
TDocStep TQueryRunner::run(TQue &query)
{
    if (query.Kind == 0) {
        if (m_hooks.ExecuteQuery)
            m_hooks.ExecuteQuery(query.Name, query.VarsOut);
        return {};
    }
    return query.Kind > 0 ? runProcedure(query) : runBuilder(query);
}

// Names are compared exactly, case and spaces included, and the first match wins. The found flag
// tells a variable with an empty value from one that does not exist.
QString TQueryRunner::documentValue(const QString &source, bool *found) const
{
    for (const TVar &v : m_vars) {
        if (v.Name == source) {
            *found = true;
            return v.Value;
        }
    }
    *found = false;
    return QString();
}

TDocStep TQueryRunner::runProcedure(TQue &query)
{
    TODBCConnection *connection = m_statement.ODBCConnection();
    const TDialect dialect = connection ? connection->Dialect() : TDialect();
    if (!dialect.hasStoredProcedures())
        return TDocStep::failed(QStringLiteral("Запрос \"%1\" вызывает хранимую процедуру \"%2\", а в базе данных %3 "
                                               "хранимых процедур нет.")
                                    .arg(query.Name, query.Text, dialect.name()));

    m_statement.Close();
    m_statement.setSQLText(QStringLiteral("SELECT eng_name FROM storage WHERE rus_name = ") + SqlQuoted(query.Text));
    m_statement.Open();
    m_statement.First();
    if (m_statement.Eof() || m_statement.FieldCount() == 0) {
        m_statement.Close();
        return TDocStep::failed(
            QStringLiteral("Хранимая процедура \"%1\" не найдена в таблице storage.").arg(query.Text));
    }
    const QString name = m_statement.Fields(0)->AsString().trimmed();
    m_statement.Close();
    if (!TDialect::isPlainIdentifier(name))
        return TDocStep::failed(QStringLiteral("Имя хранимой процедуры \"%1\" (запрос \"%2\") недопустимо: разрешены "
                                               "только буквы, цифры и \"_\".")
                                    .arg(name, query.Name));

    QStringList arguments;
    for (TVar &in : query.VarsIn) {
        bool found = false;
        in.Value = documentValue(in.Source, &found);
        QString literal;
        if (!inputLiteral(in, TLiteralUse::Procedure, literal))
            return badValue(query, in);
        arguments << literal;
    }
    return readResults(query, dialect.procedureCall(name, arguments));
}

TDocStep TQueryRunner::runBuilder(TQue &query)
{
    QString error;
    const QString sql = m_hooks.BuilderSql ? m_hooks.BuilderSql(query.Text, &error) : QString();
    // Values go in as the user typed them: the query component's own
    // SetVariable trims them, so the literals are made here.
    if (sql.isEmpty())
        return TDocStep::failed(error.isEmpty()
                                    ? QStringLiteral("Запрос построителя \"%1\" не найден.").arg(query.Text)
                                    : error);
    TODBCQuery builder;
    builder.setQuery(SQLTextLines(sql));
    QStringList variables;
    bool all = true;
    for (TVar &in : query.VarsIn) {
        bool found = false;
        in.Value = documentValue(in.Source, &found);
        if (!found) {
            all = false;
            continue;
        }
        const QString placeholder = QLatin1Char('@') + in.Name + QLatin1Char('@');
        if (in.Name.contains(u'='))
            return TDocStep::failed(QStringLiteral("Недопустимое имя переменной %1").arg(placeholder));
        QString literal;
        if (!inputLiteral(in, TLiteralUse::Builder, literal))
            return badValue(query, in);
        variables << placeholder + QStringLiteral(" = ")
                         + (in.Type == vtString || in.Type == vtDate ? SqlQuoted(literal) : literal);
    }
    if (!all && m_monitor)
        m_monitor->warning(QStringLiteral("Ошибка"),
                           QStringLiteral("Не все входные параметры запроса \"%1\" заданы!").arg(query.Text));
    QStringList expanded;
    try {
        builder.setVariables(variables);
        expanded = builder.ExpandedSQL();
    } catch (const EODBCException &e) {
        return TDocStep::failed(e.message());
    }
    return readResults(query, SQLLinesText(expanded));
}

// A batch runs statement by statement, and its rows are those of the first
// statement that returns any, as the servers the batches were written for
// hand them over; the statements after it run once its rows are read.
TDocStep TQueryRunner::readResults(TQue &query, const QString &batch)
{
    TODBCConnection *connection = m_statement.ODBCConnection();
    const QStringList statements = connection ? connection->Dialect().statements(batch) : QStringList{batch};
    m_statement.Close();
    m_statement.setCursorType(ctFORWARD_ONLY);
    m_statement.setExecuteMethod(emExecDirect);
    qsizetype at = 0;
    for (; at < statements.size(); ++at) {
        m_statement.setSQLText(statements.at(at));
        m_statement.Open();
        if (m_statement.FieldCount() > 0)
            break;
        m_statement.Close();
    }
    if (at == statements.size())
        return TDocStep::failed(QStringLiteral("Запрос \"%1\" не вернул выборки.").arg(query.Name));
    const auto runRest = [&] {
        m_statement.Close();
        for (qsizetype rest = at + 1; rest < statements.size(); ++rest) {
            m_statement.setSQLText(statements.at(rest));
            m_statement.ExecSQL();
        }
    };
    std::vector<TODBCField *> fields;
    for (TVar &v : query.VarsOut) {
        TODBCField *f = m_statement.FindField(v.Column);
        if (!f && m_missing)
            m_missing->report(v.Column);
        fields.push_back(f);
    }
    m_statement.First();
    if (m_statement.Eof()) {
        runRest();
        return {};
    }
    for (int i = 0; i < query.VarsOut.count(); ++i) {
        TVar &v = query.VarsOut[i];
        if (fields[size_t(i)] && !fields[size_t(i)]->IsNull()) {
            const QString text = fields[size_t(i)]->AsString();
            QString integer;
            v.Value = v.Type == vtInteger && integerText(text, integer) ? integer : text;
        }
        v.Values.clear();
    }
    std::vector<TValuePool> pools(size_t(query.VarsOut.count()));
    TProgress progress(m_monitor, m_stop, kReadCaption, 0);
    int row = 0;
    for (; !m_statement.Eof(); m_statement.Next()) {
        for (int i = 0; i < query.VarsOut.count(); ++i) {
            TODBCField *f = fields[size_t(i)];
            if (!f)
                continue;
            TVar &v = query.VarsOut[i];
            if (f->IsNull()) {
                v.Values << QString();
                continue;
            }
            QString out;
            if (v.Type == vtDate && dynamic_cast<TODBCDateTimeField *>(f)) {
                out = DocDateText(DateTimeToQDate(f->AsDateTime()));
            } else if (!ConvertResultValue(f->AsString(), v.Type, out)) {
                // Keeps the later values of the column in their rows.
                out.clear();
            }
            v.Values << pools[size_t(i)].keep(out);
        }
        if (!progress.step(++row)) {
            m_statement.Close();
            return TDocStep{TDocStep::Stopped, {}};
        }
    }
    // The selection is kept for the whole run: without the room it grew by.
    for (TVar &v : query.VarsOut)
        v.Values.squeeze();
    runRest();
    return {};
}
