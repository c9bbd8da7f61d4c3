/*
 * Turns the Qt properties of a database component into JSON and back. Saving walks the meta-object
 * and adds links to other components by object name; loading restores those links first, then the
 * ordinary properties, and last the ones that open something. The statement functions wrap the
 * general ones and add the connection link and the column overrides. The linked components must
 * already exist under the same parent, with their names set, when a description is loaded.
 */
#include "componentdescription.h"

#include "odbcenvironment.h"
#include "odbcstatement.h"

#include <QJsonArray>
#include <QMetaProperty>

namespace {

// The order counts too: LoadDescription applies the names from left to right, once all other
// properties are set.
const char *const kAppliedLast[] = {"Connected", "Active"};

bool appliedLast(const char *name)
{
    for (const char *last : kAppliedLast)
        if (qstrcmp(name, last) == 0)
            return true;
    return false;
}

void apply(QObject &component, const QMetaProperty &property, const QJsonValue &value)
{
    // A property missing from the description keeps its present value, so a partial description
    // changes only what it names.
    if (value.isUndefined() || !property.isWritable())
        return;
    property.write(&component, value.toVariant());
}

// References to other components are stored by their object names and
// found again among the components of the same owner.
const QString kEnvironmentReference = QStringLiteral("ODBCEnvironment");
const QString kConnectionReference = QStringLiteral("ODBCConnection");

template <class T>
T *findComponent(const QObject &component, const QJsonValue &name)
{
    // Without a name there is no particular component to look for, and without a parent there is
    // nowhere to look. The caller then leaves the link as it is.
    if (!name.isString() || name.toString().isEmpty() || !component.parent())
        return nullptr;
    return component.parent()->findChild<T *>(name.toString());
}

} // namespace

QJsonObject SaveDescription(const QObject &component)
{
    QJsonObject description;
    const QMetaObject *meta = component.metaObject();
    // Starting past QObject's own properties leaves out objectName. The name that references
    // depend on is therefore not part of the description and has to be set separately.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isWritable() || !property.isStored())
            continue;
        description.insert(QLatin1String(property.name()), QJsonValue::fromVariant(property.read(&component)));
    }
    if (const auto *connection = qobject_cast<const TODBCConnection *>(&component); connection && connection->ODBCEnvironment())
        description.insert(kEnvironmentReference, connection->ODBCEnvironment()->objectName());
    return description;
}

void LoadDescription(QObject &component, const QJsonObject &description)
{
    // The environment is set before any property, because applying a stored Connected may open the
    // connection on it.
    if (auto *connection = qobject_cast<TODBCConnection *>(&component))
        if (auto *environment = findComponent<TODBCEnvironment>(component, description.value(kEnvironmentReference)))
            connection->setODBCEnvironment(environment);
    const QMetaObject *meta = component.metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!appliedLast(property.name()))
            apply(component, property, description.value(QLatin1String(property.name())));
    }
    for (const char *last : kAppliedLast) {
        const int index = meta->indexOfProperty(last);
        if (index >= 0)
            apply(component, meta->property(index), description.value(QLatin1String(last)));
    }
}

QJsonObject SaveStatementDescription(const TODBCStatement &statement)
{
    QJsonObject description = SaveDescription(statement);
    if (statement.ODBCConnection())
        description.insert(kConnectionReference, statement.ODBCConnection()->objectName());
    QJsonArray names, columns;
    // Two parallel arrays: names[i] belongs to columns[i], which holds width, caption and
    // visibility in that order. LoadStatementDescription reads them by the same positions.
    for (const auto &[name, column] : statement.ColumnEx()) {
        names.append(name);
        columns.append(QJsonArray{column.Width, column.Caption, column.Visible});
    }
    description.insert(QStringLiteral("ColumnEx"), QJsonObject{{QStringLiteral("names"), names},
                                                              {QStringLiteral("columns"), columns}});
    return description;
}

void LoadStatementDescription(TODBCStatement &statement, const QJsonObject &description)
{
    // The overrides must be in place before a stored Active opens the result.
    const QJsonObject overrides = description.value(QStringLiteral("ColumnEx")).toObject();
    const QJsonArray names = overrides.value(QStringLiteral("names")).toArray();
    const QJsonArray columns = overrides.value(QStringLiteral("columns")).toArray();
    TColumnEx columnEx;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // A missing or mistyped element falls back by itself: the triple [40] gives width 40, a
        // null caption and a visible column. A name without a triple gets width 10 and the same
        // other defaults.
        const QJsonArray triple = columns.at(i).toArray();
        TColumnObj column;
        column.Width = triple.at(0).isDouble() ? triple.at(0).toInt() : 10;
        column.Caption = triple.at(1).isString() ? triple.at(1).toString() : QString();
        column.Visible = triple.at(2).isBool() ? triple.at(2).toBool() : true;
        columnEx.emplace(names.at(i).toString(), column);
    }
    // Set even when the description has no ColumnEx, so overrides the statement had before are
    // replaced by an empty set.
    statement.setColumnEx(columnEx);
    // The connection has to be in place before LoadDescription, which ends by applying Active.
    if (auto *connection = findComponent<TODBCConnection>(statement, description.value(kConnectionReference)))
        statement.setODBCConnection(connection);
    LoadDescription(statement, description);
}
