#pragma once

#include <QJsonObject>

class QObject;
class TODBCStatement;

// The stored description of a component: its stored published properties
// as a JSON object. Reading applies "Connected" and "Active" after every
// other property, so that a stored open connection or statement opens with
// its whole configuration in place. A connection's environment and a
// statement's connection are stored by their object names and found again,
// on reading, among the children of the component's owner (Qt parent).
QJsonObject SaveDescription(const QObject &component);
void LoadDescription(QObject &component, const QJsonObject &description);

// A statement's description also carries its column overrides.
QJsonObject SaveStatementDescription(const TODBCStatement &statement);
void LoadStatementDescription(TODBCStatement &statement, const QJsonObject &description);
