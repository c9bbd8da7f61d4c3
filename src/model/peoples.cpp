/*
 * Maps the people table onto record fields, hides the placeholder person's name, and loads or
 * writes a single person, notifying after the write.
 */
#include "peoples.h"

#include "schemanames.h"

namespace {

namespace C = Schema::Col;

} // namespace

bool IsPlaceholderPersonName(const QString &name)
{
    // Trimming lets the full name built from the lone dash and two empty names match the bare
    // surname.
    const QString shown = name.trimmed();
    return shown.isEmpty() || shown == kNoPersonSurname;
}

QString ShownPersonName(const QString &name)
{
    return IsPlaceholderPersonName(name) ? QString() : name;
}

TPeoples::TPeoples(const QString &connectionString) : TKVOCustomObject(connectionString)
{
    DeclareTable(Schema::Peoples.toString(),
                 {{id, C::id}, {f_name, C::f_name}, {l_name, C::l_name}, {s_name, C::s_name}, {logname, C::logname}});
}

void TPeoples::Load()
{
    BuildSql(skSelect);
    if (OpenStatementLines())
        ReadRow();
}

void TPeoples::ReadRow()
{
    ReadFields();
}

void TPeopleOne::Load()
{
    BuildSql(skSelect);
    // The id field must be set before Load, since it selects the row.
    AppendLine(QStringLiteral("Where id =") + QString::number(id.Value()));
    if (OpenStatementLines())
        ReadRow();
}

void TPeopleOne::Insert(int tableCount)
{
    // Without a new key the old id stays and nothing is announced.
    if (!Write(skInsert, tableCount) || NewId() <= 0)
        return;
    id.Assign(NewId());
    Notify(Msg::PeopleInserted, NewId());
}

void TPeopleOne::Update(int tableCount)
{
    Write(skUpdate, tableCount);
    Notify(Msg::PeopleUpdated, id.Value());
}

void TPeopleOne::Delete(int tableCount)
{
    Write(skDelete, tableCount);
    Notify(Msg::PeopleDeleted, id.Value());
}
