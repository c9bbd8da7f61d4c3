#pragma once

#include "model/schemanames.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <map>

class TODBCConnection;

// The columns of an item row or a link row by name in lower case (the
// drivers report some names in another case than the schema), every value
// as text: what the history and the structure of the past compare and show.
using TRowFields = QHash<QString, QString>;

// A value of the journal's fields as text: a number without decimals when
// it has none, null as an empty text.
QString JournalValueText(const QJsonValue &value);
// The fields of a journal object in that form.
TRowFields JournalFields(const QJsonObject &object);

// The current rows of the items of a kind with those ids (every column but
// id), by id; ids that have no row are missing from the result.
std::map<int, TRowFields> ReadItemRows(TODBCConnection &connection, TItemKind kind, const QList<int> &ids);

// "cipher named" from an item's fields (either alone when the other is
// empty; "KIND id ID" when both are).
QString ItemFieldsLabel(TItemKind kind, int id, const TRowFields &fields);
// "сборочная единица СБ.1 Корпус".
QString KindAndLabel(TItemKind kind, const QString &label);
