#pragma once

#include "docmonitor.h"
#include "docstep.h"
#include "que.h"

#include <QList>
#include <QString>

#include <functional>

class TODBCConnection;
class TODBCStatement;

// What the host program answers while the named queries run.
struct TQueryHooks
{
    // A query of kind 0: fill each output variable's Values (one text per
    // row, the same count in every variable) and maybe Value.
    std::function<void(const QString &name, TVarList &varsOut)> ExecuteQuery;
    // A query of the visual builder (kind < 0): the SQL text of the builder
    // query of that name, with "@name@" placeholders for its parameters;
    // empty with a message in *error when there is none.
    std::function<QString(const QString &builderQuery, QString *error)> BuilderSql;
};

// Runs the named queries of a document on its connection and leaves, for
// each output variable, the values of its result column.
class TQueryRunner
{
public:
    static constexpr int LargeSelection = 1000;

    TQueryRunner(TODBCStatement &statement, const TVarList &documentVars, const TQueryHooks &hooks,
                 TDocMonitor *monitor, const bool *stop, TMissingNames *missing);

    // Every query in order, with progress; asks before a selection of more
    // than LargeSelection rows.
    TDocStep runAll(QList<TQue> &queries);
    // One query; raises EDocError with the message for the user, and the
    // driver's EODBCException.
    TDocStep run(TQue &query);

    // The question asked before a large selection is inserted.
    static QString largeSelectionQuestion(int rows);

private:
    TDocStep runProcedure(TQue &query);
    TDocStep runBuilder(TQue &query);
    TDocStep readResults(TQue &query, const QString &batch);
    QString documentValue(const QString &source, bool *found) const;

    TODBCStatement &m_statement;
    const TVarList &m_vars;
    const TQueryHooks &m_hooks;
    TDocMonitor *m_monitor;
    const bool *m_stop;
    TMissingNames *m_missing;
};

// The text of one column value for an output variable of the given type:
// integers as decimal text, numbers in the money form, dates as dd.MM.yyyy.
// False when the value does not convert.
bool ConvertResultValue(const QString &text, int type, QString &out);
