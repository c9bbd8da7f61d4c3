#pragma once

#include "que.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TODBCStatement;
class TMissingNames;

// The expression functions of document texts: page and selection
// numbering, and the row count, maximum, minimum, sum and sum in words of a
// selection. Every failure becomes one of the error texts below, printed in
// place of the value; nothing is raised.
//
// The module also holds the two counters numbering reads: the page counter
// (0-based page index, set by the preview per page) and the selection
// counter (0-based row of the insertion row being filled).
class TDM
{
public:
    enum Function {
        PageNumbering = 0,
        SelectionNumbering,
        RowCount,
        Maximum,
        Minimum,
        Sum,
        SumInWords,
        PageCount, // the number of pages of the paginated document
    };

    static const QString &notFoundText();    // "!!! ошибка выражения: функция не найдена !!!"
    static const QString &badParamsText();   // "... неправильный набор параметров !!!"
    static const QString &dateSumText();     // "... нельзя получить сумму дат !!!"
    // The declaration lines; a function's number is its position.
    static const QStringList &declarations();
    // The names: each declaration's text before "(", trimmed.
    static const QStringList &functionNames();

    explicit TDM(const QList<TQue> *queries = nullptr, TODBCStatement *statement = nullptr);

    void setQueries(const QList<TQue> *queries);
    const QList<TQue> *queries() const { return m_queries; }
    void setStatement(TODBCStatement *statement) { m_statement = statement; }
    TODBCStatement *statement() const { return m_statement; }
    void setMissingNames(TMissingNames *missing) { m_missing = missing; }

    // Each is an integer or "@old", which leaves that counter as it is.
    void setCounters(const QString &page, const QString &selection);
    void setPageCounter(int page) { m_page = page; }
    void setSelectionCounter(int row) { m_selection = row; }
    int pageCounter() const { return m_page; }
    int selectionCounter() const { return m_selection; }
    // 0 while the page count is not known yet.
    void setPageCount(int count) { m_pageCount = count; }

    // The value of a call such as "Сумма ( Q.Сумма )", as text.
    QString evaluate(const QString &expression);
    // The function number a call names (letter case ignored), or -1.
    static int functionOf(const QString &expression);
    // Page numbering and the page count: what only the preview can know.
    static bool isPageFunction(const QString &expression);

    // Results of the selection functions are kept until the queries run
    // again; call this when they have.
    void clearCache() { m_cache.clear(); }

private:
    struct TCall
    {
        int function = -1;
        QStringList args;
    };
    static TCall parse(const QString &expression);
    QString run(const TCall &call);
    const TQue *queryOf(const QString &arg) const;
    const TVar &outputOf(const QString &arg) const;

    const QList<TQue> *m_queries = nullptr;
    TODBCStatement *m_statement = nullptr;
    TMissingNames *m_missing = nullptr;
    int m_page = 0;
    int m_selection = 0;
    int m_pageCount = 0;
    QHash<QString, QString> m_cache;
};

// The thin wrapper the editor and the preview each own.
class TFun
{
public:
    explicit TFun(const QList<TQue> *queries = nullptr, TODBCStatement *statement = nullptr)
        : m_dm(queries, statement)
    {
    }
    QString evaluate(const QString &expression) { return m_dm.evaluate(expression); }
    void setCounters(const QString &page, const QString &selection) { m_dm.setCounters(page, selection); }
    TDM &dm() { return m_dm; }
    const TDM &dm() const { return m_dm; }

private:
    TDM m_dm;
};
