#pragma once

#include "docgen/templatefile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The parameters a template asks the user for: the document variables
// whose values its queries take (an input variable names one as its
// source), in template order, each once. The values the user types become
// the component's parameter list by the position of each variable among
// all the template's variables; the others stay empty.

struct TTemplateParam
{
    QString Name;
    int Type = vtString; // 0 integer, 1 number, 2 string, 3 date
    int Position = 0;    // among the template's variables, 0-based
};

namespace templateparams {

QList<TTemplateParam> needed(const TTemplateData &data);
// Whether a query of the template reads the database (every query that the
// host does not answer).
bool readsDatabase(const TTemplateData &data);
// Empty when the value is one of the variable's type, as the queries take
// it; otherwise the message for the user.
QString valueError(const TTemplateParam &param, const QString &value);
// The parameter list: the value of every variable by position.
QStringList parameterList(const TTemplateData &data, const QHash<QString, QString> &values);
// What the field of a type expects, shown beside it.
QString typeHint(int type);

} // namespace templateparams
