#pragma once

#include "model/schemanames.h"

#include <QList>
#include <QString>
#include <QVariantList>

class TODBCConnection;

// The choice lists of the report windows: the owners (products or assembly
// units) and the parts of a kind, each entry a display text and an id,
// ordered by the text, optionally filtered by a text that the cipher or the
// name contains (letter case ignored; the text is a bound value).
struct TChoiceRow
{
    QString Text;
    int Id = 0;
};

// The statement of a list: standard parts and materials show their marking
// (kept in the name) first, the others their cipher. With a filter the text
// has two markers for the pattern "%filter%".
QString ChoiceListSql(TItemKind kind, bool filtered);
QVariantList ChoiceListValues(const QString &filter);

QList<TChoiceRow> ReadChoiceRows(TODBCConnection &connection, TItemKind kind, const QString &filter);
