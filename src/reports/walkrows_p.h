#pragma once

#include "walkerror.h"

#include "db/odbcstatement.h"

#include <QString>

#include <algorithm>
#include <vector>

inline void CheckWalkStop(const TWalkControl &control)
{
    if (control.Stopped())
        throw EWalkStopped();
}

// Runs one text of a walk and hands every row to `row`: forward-only, read in
// blocks of bound columns, the stop flag checked every few thousand rows.
template <class Row>
void ForEachWalkRow(TODBCConnection &connection, const QString &sql, const TWalkControl &control, Row row)
{
    TODBCStatement statement;
    statement.setODBCConnection(&connection);
    statement.setCursorType(ctFORWARD_ONLY);
    statement.setExecuteMethod(emExecDirect);
    statement.setRowSetSize(500);
    statement.setSQLText(sql);
    statement.Open();
    int seen = 0;
    for (statement.First(); !statement.Eof(); statement.Next()) {
        if (++seen % 4096 == 0)
            CheckWalkStop(control);
        row(statement);
    }
    statement.Close();
}

// "id1,id2,..." of the ids from `from` up to `to`, for an IN list.
inline QString WalkIdList(const std::vector<int> &ids, size_t from, size_t to)
{
    QString list;
    list.reserve(qsizetype(to - from) * 8);
    for (size_t i = from; i < to; ++i) {
        if (i > from)
            list += u',';
        list += QString::number(ids[i]);
    }
    return list;
}

// Runs `prefix` + the ids of each batch + ")" and hands every row to `row`:
// `prefix` ends in "IN (".
template <class Row>
void ForEachWalkBatch(TODBCConnection &connection, const QString &prefix, const std::vector<int> &ids,
                      const TWalkControl &control, Row row, size_t batch = 500)
{
    for (size_t from = 0; from < ids.size(); from += batch) {
        CheckWalkStop(control);
        ForEachWalkRow(connection, prefix + WalkIdList(ids, from, std::min(ids.size(), from + batch)) + u')', control,
                       row);
    }
}
