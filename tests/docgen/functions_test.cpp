// Expression functions and substitution on selections made in memory:
// numbering, row count, extremes and sums with exact decimals, the sum in
// words, and the error texts that stand in the document.

#include "docgen/decimal.h"
#include "docgen/dm.h"
#include "docgen/docmonitor.h"
#include "docgen/moneywords.h"
#include "docgen/substitution.h"

#include <gtest/gtest.h>

namespace {

// Each pair is copied by the loop, so the values can be put into the variable before it is added;
// the caller's list stays as it was. Values already in the passed variable are replaced.
TQue selection(const QString &name, const QList<std::pair<TVar, QStringList>> &vars)
{
    TQue q;
    q.Name = name;
    for (auto [v, values] : vars) {
        v.Values = values;
        q.VarsOut.add(v);
    }
    return q;
}

// Leaves the values empty; selection() or the test fills them in.
TVar typed(const QString &name, int type)
{
    TVar v;
    v.Name = name;
    v.Type = type;
    return v;
}

// The evaluator is given the addresses of the two members before it. They are declared first, so
// they are destroyed after it.
class FunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The columns differ in length on purpose: three, four, two, two and no values. Money is
        // written with "=" before the kopecks, and the integer column holds an empty value and one
        // beyond 32 bits.
        m_queries << selection(u"Q"_qs, {{typed(u"Цена"_qs, vtNumber), {u"5=00"_qs, u"12=50"_qs, u"7=25"_qs}},
                                         {typed(u"Кол"_qs, vtInteger), {u"3"_qs, QString(), u"-4"_qs, u"9000000000"_qs}},
                                         {typed(u"Имя"_qs, vtString), {u"A"_qs, u"B"_qs}},
                                         {typed(u"Дата"_qs, vtDate), {u"05.01.2001"_qs, u"31.12.2000"_qs}},
                                         {typed(u"Пусто"_qs, vtNumber), {}}});
        m_dm.setQueries(&m_queries);
        m_dm.setMissingNames(&m_missing);
    }
    QList<TQue> m_queries;
    TMissingNames m_missing;
    TDM m_dm;
};

TEST_F(FunctionsTest, TableOfCalls)
{
    // Page counter 1, selection counter 2. The numbering calls expect the first argument plus the
    // counter times the second: (10, 5) with counter 2 gives 10 + 2 * 5 = 20.
    m_dm.setCounters(u"1"_qs, u"2"_qs);
    // Both row counts expect 3, the length of the first column, though "Кол" has four values. Sums
    // of money keep the "=" form while extremes use a point. The empty column is zero for the sum
    // in words but a parameter error for the maximum.
    const struct
    {
        const char16_t *call;
        QString expected;
    } cases[] = {
        {u"Нумерация_страниц(1,1)", u"2"_qs},
        {u" нумерация_выборки ( 1 , 1 ) ", u"3"_qs},
        {u"Нумерация_выборки(10, 5)", u"20"_qs},
        {u"Количество_строк(Q)", u"3"_qs},
        {u"Количество_строк(Q.Кол)", u"3"_qs},
        {u"Максимальное(Q.Цена)", u"12.50"_qs},
        {u"Минимальное(Q.Цена)", u"5.00"_qs},
        {u"Сумма(Q.Цена)", u"24=75"_qs},
        {u"сумма(Q.Цена)", u"24=75"_qs},
        {u"Сумма(Q.Имя)", u"AB"_qs},
        {u"Максимальное(Q.Имя)", u"B"_qs},
        // Integers skip empty values and sum exactly past 32 bits.
        {u"Сумма(Q.Кол)", u"8999999999"_qs},
        {u"Минимальное(Q.Кол)", u"-4"_qs},
        {u"Максимальное(Q.Кол)", u"9000000000"_qs},
        {u"Максимальное(Q.Дата)", u"05.01.2001"_qs},
        {u"Минимальное(Q.Дата)", u"31.12.2000"_qs},
        {u"Сумма_прописью(Q.Пусто)", u"Ноль рублей 00 копеек"_qs},
        {u"Сумма_прописью(Q.Кол)", u"8999999999"_qs},
        {u"Сумма(Q.Дата)", TDM::dateSumText()},
        {u"Сумма_прописью(Q.Дата)", TDM::dateSumText()},
        {u"Нет_такой(Q.Цена)", TDM::notFoundText()},
        {u"Сумма()", TDM::badParamsText()},
        {u"Сумма(Нет.Цена)", TDM::badParamsText()},
        {u"Сумма(Q.Нет)", TDM::badParamsText()},
        {u"Нумерация_страниц(один, 1)", TDM::badParamsText()},
        {u"Нумерация_страниц(1)", TDM::badParamsText()},
        {u"Максимальное(Q.Пусто)", TDM::badParamsText()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m_dm.evaluate(QString::fromUtf16(c.call)), c.expected) << QString::fromUtf16(c.call).toStdString();
    // Of the failing calls only the one with an unknown selection leaves a name here; an unknown
    // function, or an unknown variable of a known selection, does not.
    EXPECT_EQ(m_missing.names(), QStringList{u"Нет"_qs});
    EXPECT_EQ(m_dm.evaluate(u"Сумма_прописью(Q.Цена)"_qs), amountInWords(u"24.75", ctRUB, true));
}

TEST_F(FunctionsTest, CountersKeepTheirValueForOld)
{
    m_dm.setCounters(u"4"_qs, u"7"_qs);
    // "@old" leaves the page counter at 4, while the second argument still replaces 7 by 1.
    m_dm.setCounters(u"@old"_qs, u"1"_qs);
    EXPECT_EQ(m_dm.pageCounter(), 4);
    EXPECT_EQ(m_dm.selectionCounter(), 1);
}

TEST(Functions, MoneySumsAreExactToTheKopeckOverManyValues)
{
    // 100,000 amounts: 0=01, 0=02, ... in kopecks; the exact total in
    // kopecks is n(n+1)/2, which binary floating point would miss.
    constexpr qint64 n = 100000;
    TVar v = typed(u"Сумма"_qs, vtNumber);
    v.Values.reserve(n);
    // Each amount is made from whole numbers, with the kopecks padded to two digits: k = 7 gives
    // 0.07, k = 1234 gives 12.34.
    for (qint64 k = 1; k <= n; ++k)
        v.Values << toMoneyText(QStringLiteral("%1.%2").arg(k / 100).arg(k % 100, 2, 10, QLatin1Char('0')));
    QList<TQue> queries{selection(u"Q"_qs, {{v, v.Values}})};
    TDM dm(&queries);
    // The total is above the 32-bit range, so the 64-bit type of n is needed for the product as
    // well.
    const qint64 kopecks = n * (n + 1) / 2; // 5,000,050,000 kopecks
    const QString plain = QStringLiteral("%1.%2").arg(kopecks / 100).arg(kopecks % 100, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(dm.evaluate(u"Сумма(Q.Сумма)"_qs), toMoneyText(plain));
    // The literal fixes the grouping by thousands, which the comparison with toMoneyText() alone
    // would not pin down.
    EXPECT_EQ(dm.evaluate(u"Сумма(Q.Сумма)"_qs), u"50.000.500=00"_qs);
    EXPECT_EQ(dm.evaluate(u"Сумма_прописью(Q.Сумма)"_qs), amountInWords(plain, ctRUB, true));
    // The largest amount is 100000 kopecks; an extreme comes back without grouping.
    EXPECT_EQ(dm.evaluate(u"Максимальное(Q.Сумма)"_qs), u"1000.00"_qs);
}

// In the first part the brace at 1 is dropped when another opens at 3, so the group is "c" with
// start 3. The closing brace after "d" has nothing open and yields no group. Spaces inside a group
// are kept.
TEST(Substitution, BraceGroupsRestartAtAnOpeningBraceAndEndAtTheFirstClosingOne)
{
    const QList<TBraceGroup> g = BraceGroups(u"a{b{c}d}e{ f }"_qs);
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g[0].part, u"c"_qs);
    EXPECT_EQ(g[0].start, 3);
    EXPECT_EQ(g[1].part, u" f "_qs);
}

TEST(Substitution, SelectionsVariablesAndFunctionsInOnePass)
{
    QList<TQue> queries{selection(u"Список ДСЕ"_qs, {{typed(u"Номер"_qs, vtInteger), {u"1"_qs, u"2"_qs}}})};
    TVarList vars;
    TVar who = typed(u"Кто"_qs, vtString);
    // This value itself reads like a group, so a second pass over the result would show up in the
    // checks below.
    who.Value = u"{Список ДСЕ.Номер}"_qs;
    vars.add(who);
    TVar when = typed(u"Когда"_qs, vtDate);
    when.Value = u"2001-01-05"_qs;
    vars.add(when);
    TDM dm(&queries);
    const TSubstituter s(queries, vars, dm);
    // The row index counts from zero, so 1 takes the second value. Spaces around the selection and
    // variable names do not matter.
    EXPECT_EQ(s.substitute(u"[{ Список ДСЕ . Номер }|{Список ДСЕ.Номер}]"_qs, 1), u"[2|2]"_qs);
    // A row past the last value gives an empty text, not an error text.
    EXPECT_EQ(s.substitute(u"{Список ДСЕ.Номер}"_qs, 5), QString());
    // With -1 no row is chosen and the first value is used.
    EXPECT_EQ(s.substitute(u"{Список ДСЕ.Номер}"_qs, -1), u"1"_qs);
    // A value holding braces is not substituted again, also where a later
    // group of the text reads the same as the value.
    EXPECT_EQ(s.substitute(u"{Кто}, {Когда}"_qs, -1), u"{Список ДСЕ.Номер}, 05.01.2001"_qs);
    EXPECT_EQ(s.substitute(u"{Кто} {Список ДСЕ.Номер}"_qs, -1), u"{Список ДСЕ.Номер} 1"_qs);
    // Outside the bands an unknown group is replaced by the error text; the page band below leaves
    // {x} as it stands.
    EXPECT_EQ(s.substitute(u"{что-то}"_qs, -1), TDM::notFoundText());
    // The page numbering waits for the preview; the preview keeps the text
    // after the last "@".
    EXPECT_EQ(s.substitute(u"Лист {Нумерация_страниц(1,1)} {Кто}"_qs, -1, TSubstituter::StoredBand),
              u"Лист {Нумерация_страниц(1,1)} {Список ДСЕ.Номер}"_qs);
    // The page counter is zero-based here: 2 makes the numbering 1 + 2 * 1 = 3. The page count is
    // handed in, since this test has no pages to count.
    dm.setPageCounter(2);
    dm.setPageCount(9);
    EXPECT_EQ(s.substitute(u"@Жирный@Лист {Нумерация_страниц(1,1)} из {Количество_страниц()} {x}"_qs, -1,
                           TSubstituter::PageBand),
              u"Лист 3 из 9 {x}"_qs);
}

} // namespace
