/*
 * Builds document and template parts in memory, so that a test can state its input in a few lines.
 * out() and in() extend var() with a column or a source, and query() gathers such variables into a
 * TQue. Labels and tables go into the components of a document or a template, and writeTemplate()
 * turns a finished template into text lines on disk.
 */
#pragma once

// Small templates for the tests of filling, functions and pagination.

#include "docgen/templatefile.h"
#include "docgen/templatewriter.h"
#include "docgen/textfile.h"

#include <QString>
#include <QStringList>

namespace doctest {

inline TVar var(const QString &name, int type)
{
    TVar v;
    v.Name = name;
    v.Type = type;
    return v;
}

inline TVar out(const QString &name, const QString &column, int type)
{
    TVar v = var(name, type);
    v.Column = column;
    return v;
}

inline TVar in(const QString &name, const QString &source, int type)
{
    TVar v = var(name, type);
    v.Source = source;
    return v;
}

inline TQue query(const QString &name, int kind, const QString &text, const QList<TVar> &outs,
                  const QList<TVar> &ins = {})
{
    TQue q;
    q.Name = name;
    q.Kind = kind;
    q.Text = text;
    for (const TVar &v : ins)
        q.VarsIn.add(v);
    for (const TVar &v : outs)
        q.VarsOut.add(v);
    return q;
}

inline TLabelData label(int number, TAnchor anchor, const QString &text, int width = 20, int height = 2)
{
    TLabelData l;
    l.Number = number;
    l.Anchor = anchor;
    l.GridWidth = width;
    l.GridHeight = height;
    l.Text = text;
    return l;
}

// A table whose rows hold the given texts; insertRow is 1-based (0 none).
inline TTableData table(int number, TAnchor anchor, const QList<QStringList> &rows, int insertRow = 0,
                        int width = 4)
{
    TTableData t;
    t.Number = number;
    t.Anchor = anchor;
    // The first row sets the column count, so rows must not be empty and the other rows have to be
    // equally long. Cells are appended row by row: with 3 columns, the second cell of the second
    // row lands at index 4.
    t.ColCount = int(rows.first().size());
    t.RowCount = int(rows.size());
    t.HasInsertRow = insertRow > 0;
    t.InsertRow = insertRow;
    for (int c = 0; c < t.ColCount; ++c)
        t.ColWidths << width;
    for (const QStringList &r : rows) {
        for (const QString &text : r) {
            TCellData cell;
            cell.FrameLeft = cell.FrameRight = cell.FrameTop = cell.FrameBottom = 2;
            cell.WidthCols = width;
            cell.Text = text;
            t.Cells << cell;
        }
    }
    return t;
}

inline bool writeTemplate(const QString &path, const TTemplateData &data)
{
    return writeTextLines(path, TemplateLines(data));
}

} // namespace doctest
