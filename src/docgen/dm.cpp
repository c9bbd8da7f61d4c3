/*
 * Evaluates function calls written in document texts against the values of query results. evaluate
 * parses the call into a function number and arguments, tries the cache, and otherwise lets run
 * look up the query and its output variable and compute the text. Failures inside travel as
 * exceptions, which evaluate turns into an error text. Money values are converted to TDecimal for
 * sums and comparisons. The query list is borrowed, not copied, so it must outlive its use here,
 * and the cache has to be cleared when its values change.
 */
#include "dm.h"

#include "decimal.h"
#include "docdate.h"
#include "docmonitor.h"
#include "moneywords.h"

#include <QLocale>

#include <cmath>
#include <exception>
#include <optional>

namespace {

// A failure inside a function: the call's result is the parameter error.
struct TBadParams
{
};

const QString kOld = QStringLiteral("@old");

qint64 strictInteger(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw TBadParams{};
    return v;
}

// Unreadable text counts as 0 here, so one bad value does not make a whole sum fail as
// strictInteger would.
qint64 lenientInteger(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

double number(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw TBadParams{};
    return v;
}

// Whole values print as integers, and the limit keeps the cast well inside the qint64 range.
// Others get up to 15 significant digits, which hides binary noise: 0.1 + 0.2 prints as 0.3.
QString numberText(double v)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

// Blank and unreadable values both come back empty, so sums and extremes skip them. A number with
// too many integer digits for TDecimal still raises.
std::optional<TDecimal> moneyValue(const QString &money)
{
    QString plain;
    if (money.trimmed().isEmpty() || !fromMoneyText(money, plain))
        return std::nullopt;
    return TDecimal(plain);
}

// Exact integer sum, empty values skipped and malformed ones counted as 0.
TDecimal integerSum(const QStringList &values)
{
    // The sum is a TDecimal so that adding large 64-bit values cannot overflow.
    TDecimal sum;
    for (const QString &v : values)
        if (!v.trimmed().isEmpty())
            sum = TDecimal::add(sum, TDecimal(QString::number(lenientInteger(v))));
    return sum;
}

TDecimal moneySum(const QStringList &values)
{
    TDecimal sum;
    for (const QString &v : values)
        if (const auto d = moneyValue(v))
            sum = TDecimal::add(sum, *d);
    return sum;
}

QString plainText(TDecimal d)
{
    d.trim();
    return d.text();
}

// The largest (sign 1) or smallest (sign -1) value of a selection.
QString extreme(const TVar &var, int sign)
{
    const QStringList &values = var.Values;
    switch (var.Type) {
    case vtInteger: {
        std::optional<qint64> best;
        for (const QString &v : values) {
            if (v.trimmed().isEmpty())
                continue;
            // The first non-blank value must be a readable integer. Later unreadable ones compare
            // as 0 and raise only if that 0 would win: for "5" and "x" the maximum is 5, but the
            // minimum fails.
            if (!best) {
                best = strictInteger(v);
                continue;
            }
            const qint64 x = lenientInteger(v);
            if ((sign > 0 && x > *best) || (sign < 0 && x < *best))
                best = strictInteger(v);
        }
        if (!best)
            throw TBadParams{};
        return QString::number(*best);
    }
    case vtNumber: {
        std::optional<TDecimal> best;
        for (const QString &v : values) {
            const auto d = moneyValue(v);
            if (!d)
                continue;
            // compare gives 1 or -1 for unequal values, so matching it with sign serves both
            // directions, and equal values keep the first one found.
            if (!best || TDecimal::compare(*d, *best) == sign)
                best = d;
        }
        if (!best)
            throw TBadParams{};
        // This is plain decimal text with ".", unlike the money form Sum returns.
        return best->text();
    }
    case vtDate: {
        std::optional<QDate> best;
        for (const QString &v : values) {
            const auto d = ReadDocDate(v);
            if (!d)
                continue;
            if (!best || (sign > 0 ? *d > *best : *d < *best))
                best = d;
        }
        if (!best)
            throw TBadParams{};
        return DocDateText(*best);
    }
    default: {
        if (values.isEmpty())
            throw TBadParams{};
        // Texts are ordered by character code, not by the user's alphabet. Blank values take part,
        // so an empty one is the minimum.
        QString best = values.first();
        for (const QString &v : values) {
            const int c = QString::compare(v, best, Qt::CaseSensitive);
            if ((sign > 0 && c > 0) || (sign < 0 && c < 0))
                best = v;
        }
        return best;
    }
    }
}

} // namespace

const QString &TDM::notFoundText()
{
    static const QString t = QStringLiteral("!!! ошибка выражения: функция не найдена !!!");
    return t;
}

const QString &TDM::badParamsText()
{
    static const QString t = QStringLiteral("!!! ошибка выражения: неправильный набор параметров !!!");
    return t;
}

const QString &TDM::dateSumText()
{
    static const QString t = QStringLiteral("!!! ошибка выражения: нельзя получить сумму дат !!!");
    return t;
}

// The order has to follow enum Function, because parse uses a position in this list as the number
// that run switches on.
const QStringList &TDM::declarations()
{
    static const QStringList d{
        QStringLiteral("Нумерация_страниц ( первая , интервал )"),
        QStringLiteral("Нумерация_выборки ( первая , интервал )"),
        QStringLiteral("Количество_строк ()"),
        QStringLiteral("Максимальное ()"),
        QStringLiteral("Минимальное ()"),
        QStringLiteral("Сумма ()"),
        QStringLiteral("Сумма_прописью ()"),
        QStringLiteral("Количество_страниц ()"),
    };
    return d;
}

const QStringList &TDM::functionNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const QString &line : declarations())
            n << line.left(line.indexOf(QLatin1Char('('))).trimmed();
        return n;
    }();
    return names;
}

TDM::TDM(const QList<TQue> *queries, TODBCStatement *statement)
    : m_queries(queries)
    , m_statement(statement)
{
}

// Cache keys hold only the function and its arguments, so results from the previous list would
// otherwise be returned for the new one.
void TDM::setQueries(const QList<TQue> *queries)
{
    m_queries = queries;
    m_cache.clear();
}

// The "@old" mark must match exactly, without spaces around it. Any other text that is not an
// integer sets its counter to 0.
void TDM::setCounters(const QString &page, const QString &selection)
{
    if (page != kOld)
        m_page = page.trimmed().toInt();
    if (selection != kOld)
        m_selection = selection.trimmed().toInt();
}

// Never fails: an unknown name leaves the function at -1, and a name without "(" is accepted with
// no arguments, which is enough for functionOf.
TDM::TCall TDM::parse(const QString &expression)
{
    TCall call;
    const QString e = expression.trimmed();
    const qsizetype open = e.indexOf(QLatin1Char('('));
    const QString name = (open < 0 ? e : e.left(open)).trimmed();
    for (qsizetype i = 0; i < functionNames().size(); ++i)
        if (functionNames()[i].compare(name, Qt::CaseInsensitive) == 0)
            call.function = int(i);
    if (open < 0)
        return call;
    const qsizetype second = e.indexOf(QLatin1Char('('), open + 1);
    QString argText = (second < 0 ? e.mid(open + 1) : e.mid(open + 1, second - open - 1)).trimmed();
    // Expects the closing bracket as the last character: "1 , 2 )" becomes "1 , 2", and the ")" of
    // an empty pair leaves nothing.
    if (!argText.isEmpty())
        argText = argText.chopped(1).trimmed();
    // Splitting an empty text would yield one empty argument, which would get past the argument
    // checks in run.
    if (!argText.isEmpty())
        for (const QString &a : argText.split(QLatin1Char(',')))
            call.args << a.trimmed();
    return call;
}

int TDM::functionOf(const QString &expression)
{
    return parse(expression).function;
}

bool TDM::isPageFunction(const QString &expression)
{
    const int f = functionOf(expression);
    return f == PageNumbering || f == PageCount;
}

// Uses the part of the argument before the first point. Query names must match in letter case,
// unlike function names, and the first match wins.
const TQue *TDM::queryOf(const QString &arg) const
{
    if (!m_queries)
        throw TBadParams{};
    const QString name = arg.section(QLatin1Char('.'), 0, 0).trimmed();
    for (const TQue &q : *m_queries)
        if (q.Name.trimmed() == name)
            return &q;
    throw TBadParams{};
}

const TVar &TDM::outputOf(const QString &arg) const
{
    const TQue *q = queryOf(arg);
    const QString name = arg.section(QLatin1Char('.'), 1, 1).trimmed();
    for (const TVar &v : q->VarsOut)
        if (v.Name == name)
            return v;
    // Only a missing output variable is reported; for an unknown query queryOf has already raised.
    if (m_missing)
        m_missing->report(name);
    throw TBadParams{};
}

QString TDM::run(const TCall &call)
{
    switch (call.function) {
    case PageNumbering:
    case SelectionNumbering: {
        if (call.args.size() < 2)
            throw TBadParams{};
        // The first argument is the start and the second the step: with ( 1 , 2 ) a counter of 3
        // gives 3 * 2 + 1 = 7.
        const double counter = call.function == PageNumbering ? m_page : m_selection;
        return numberText(counter * number(call.args[1]) + number(call.args[0]));
    }
    case PageCount:
        return m_pageCount > 0 ? QString::number(m_pageCount) : QString();
    case RowCount: {
        if (call.args.isEmpty())
            throw TBadParams{};
        const TQue *q = queryOf(call.args[0]);
        if (q->VarsOut.isEmpty())
            throw TBadParams{};
        // Rows are counted through the first output variable, blank values included, so a query
        // without outputs is an error and not 0.
        return QString::number(q->VarsOut[0].Values.size());
    }
    case Maximum:
    case Minimum:
        if (call.args.isEmpty())
            throw TBadParams{};
        return extreme(outputOf(call.args[0]), call.function == Maximum ? 1 : -1);
    case Sum:
    case SumInWords: {
        if (call.args.isEmpty())
            throw TBadParams{};
        const TVar &v = outputOf(call.args[0]);
        // Sum and SumInWords differ for vtNumber alone: integers give digits in both cases, and
        // texts are joined without a separator.
        switch (v.Type) {
        case vtInteger:
            return plainText(integerSum(v.Values));
        case vtNumber: {
            const TDecimal sum = moneySum(v.Values);
            if (call.function == Sum)
                return toMoneyText(sum.text());
            return amountInWords(sum.text(), ctRUB, true);
        }
        case vtDate:
            return dateSumText();
        default:
            return v.Values.join(QString());
        }
    }
    default:
        return notFoundText();
    }
}

QString TDM::evaluate(const QString &expression)
{
    const TCall call = parse(expression);
    if (call.function < 0)
        return notFoundText();
    // Relies on the enum order. These functions depend on query values alone, while numbering and
    // the page count read counters that can change between two calls.
    const bool cached = call.function >= RowCount && call.function <= SumInWords;
    // The separator keeps arguments apart in the key; without it "a", "bc" and "ab", "c" would
    // share one entry.
    const QString key = QString::number(call.function) + QChar(0x1F) + call.args.join(QChar(0x1F));
    if (cached) {
        const auto it = m_cache.constFind(key);
        if (it != m_cache.constEnd())
            return *it;
    }
    QString result;
    // TBadParams does not derive from std::exception and needs its own handler; the second one
    // catches, for example, the EDecimalConvertError of a sum that grows too long.
    try {
        result = run(call);
    } catch (const TBadParams &) {
        result = badParamsText();
    } catch (const std::exception &) {
        result = badParamsText();
    }
    // Error texts are cached as well, so a repeated failing call reports its missing name only
    // once until the cache is cleared.
    if (cached)
        m_cache.insert(key, result);
    return result;
}
