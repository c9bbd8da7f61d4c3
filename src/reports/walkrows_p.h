#pragma once

#include "walkerror.h"

#include "db/odbcstatement.h"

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
