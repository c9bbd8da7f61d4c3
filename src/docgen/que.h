#pragma once

#include "varlist.h"

#include <QString>

// One named query of a template: its name in cell expressions, the query
// it runs, and its input and output variables.
class TQue
{
public:
    QString Name;
    // A stored procedure's display name, or a visual-builder query's name.
    QString Text;
    // 0 answered by the host, > 0 a stored procedure, < 0 a builder query.
    int Kind = 0;
    int Reserved = 0;
    TVarList VarsIn;
    TVarList VarsOut;

    friend bool operator==(const TQue &, const TQue &) = default;
};
