#pragma once

#include "model/schemanames.h"

#include <QList>
#include <QString>

// An item named on the command line as KIND:ID, KIND being the item's table
// name ("Izdelie:3", "CE:12").
struct TCliItemRef
{
    TItemKind kind = TItemKind::Izdelie;
    int id = 0;

    QString text() const;
};

// Reads the value of `option`; ECliUsage naming the option and the kinds
// allowed when the text is not KIND:ID with one of them and a positive id.
TCliItemRef ParseItemRef(const QString &option, const QString &text, const QList<TItemKind> &allowed);
