#pragma once

#include "docdata.h"
#include "docerror.h"
#include "que.h"
#include "style.h"
#include "varlist.h"

#include <QList>
#include <QStringList>

// What a template file holds: the document variables a caller fills, named
// cell styles, the named queries whose results fill tables, and the page
// (settings, header and footer, components) that is built after the
// queries have run. Lines keeps the whole file for that later step.
struct TTemplateData
{
    TVarList Vars;
    QList<TStyle> Styles;
    QList<TQue> Queries;
    QStringList Lines;
    TDocumentData Page;
};

// Template files (.tpl), read only; sections are found by their keywords
// in any order. The page part is checked on reading as well, so that a
// damaged template stops before any query runs.
class TTemplateFile
{
public:
    static const QString &magic(); // "*** KVO Template File ***"

    static TFileResult read(const QString &path, TTemplateData &data);
    static TFileResult parse(const QStringList &lines, const QString &source, TTemplateData &data);
};
