/*
 * Turns an import plan into rows in the order its references need: people first, as items name
 * them as signers, then items, as links name them as ends, then links. The ids read back from the
 * inserts are collected in plan order, and later steps look them up by position. The SQL of a new
 * person or item and its journal entry are built from one list of column values, so they agree.
 * All of it runs in the body given to Apply, and an exception leaves that body at once.
 */
#include "importwriter.h"

#include "model/columnlimits.h"
#include "model/journal.h"
#include "model/kindmessages.h"
#include "model/newkey.h"

#include "db/sqlliteral.h"

#include <QJsonObject>

#include <map>

namespace {

// One column of a new row in two forms: the literal goes into the SQL text, the JSON value into
// the journal and, for texts, into the length check.
struct TColumnValue
{
    QString Column;
    QString Literal;
    QJsonValue Journal;
};

// The statement comes as two lines, columns and literals, filled in one pass so that their order
// agrees.
QStringList insertStatement(const QString &table, const QList<TColumnValue> &values)
{
    QStringList columns;
    QStringList literals;
    for (const TColumnValue &v : values) {
        columns.append(v.Column);
        literals.append(v.Literal);
    }
    return {QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + u')',
            QStringLiteral("VALUES (") + literals.join(QStringLiteral(", ")) + u')'};
}

TJournalChange insertChange(const QString &table, int id, const QList<TColumnValue> &values)
{
    TJournalChange change;
    change.Table = table;
    change.RowId = id;
    change.Action = Journal::Insert.toString();
    change.Message = JournalMessage(table, Journal::Insert);
    for (const TColumnValue &v : values)
        change.After.insert(v.Column, v.Journal);
    return change;
}

TColumnValue text(QStringView column, const QString &value)
{
    return {column.toString(), SqlQuoted(value), value};
}

TColumnValue number(QStringView column, int value)
{
    return {column.toString(), QString::number(value), value};
}

} // namespace

int TImportWriter::insertPerson(const TImportPlan::TPerson &person)
{
    const QString table = Schema::Peoples.toString();
    const QList<TColumnValue> values{text(Schema::Col::f_name, person.Surname),
                                     text(Schema::Col::l_name, person.FirstName),
                                     text(Schema::Col::s_name, person.Patronymic), text(Schema::Col::logname, {})};
    // All lengths are checked before the insert is sent.
    for (const TColumnValue &v : values)
        CheckTextFits(WriteConnection(), table, v.Column, v.Journal.toString());
    const int id = ExecInsertReadKey(WriteStatement(), insertStatement(table, values), table, Schema::Col::id.toString());
    Journal(insertChange(table, id, values));
    return id;
}

int TImportWriter::insertItem(const TImportPlan::TItem &item, const std::vector<int> &people)
{
    namespace C = Schema::Col;
    const QString table = Schema::TableName(item.Kind);
    // A signer from 0 up is used as an id as it stands; a negative one points into the people just
    // inserted: -1 is people[0], -3 is people[2].
    const auto signer = [&](int which) {
        const int s = item.Signers[which];
        return s >= 0 ? s : people[size_t(-1 - s)];
    };
    QList<TColumnValue> values{text(C::cipher, item.Cipher), text(C::named, item.Named), text(C::format, item.Format),
                               text(C::FileName, item.FileName), number(C::author, signer(0)),
                               text(C::description, item.Description)};
    // Other kinds get only the six columns above; signers 1 to 3, pages, fdate and isClosed of the
    // plan are not written for them.
    if (Schema::HasFullColumnSet(item.Kind)) {
        values.append({number(C::auditor, signer(1)), number(C::checker, signer(2)), number(C::supervisor, signer(3)),
                       number(C::pages, item.Pages)});
        // A zero date is journalled as null, not as a day.
        values.append({C::fdate.toString(), SqlDateLiteral(item.Fdate),
                       item.Fdate == 0 ? QJsonValue() : QJsonValue(DateTimeToQDate(item.Fdate).toString(Qt::ISODate))});
        values.append(number(C::isClosed, item.IsClosed));
    }
    for (const TColumnValue &v : values)
        if (v.Journal.isString())
            CheckTextFits(WriteConnection(), table, v.Column, v.Journal.toString());
    const int id = ExecInsertReadKey(WriteStatement(), insertStatement(table, values), table, C::id.toString());
    // Without a key no link could refer to the item, so the import stops, naming the line of the
    // file.
    if (id <= 0)
        throw ELinkRowChanged(QStringLiteral("Строка %1: ДСЕ не записана").arg(item.Line).toStdString());
    Journal(insertChange(table, id, values));
    Notify(Msg::ItemInserted(item.Kind), id);
    return id;
}

TImportResult TImportWriter::Write(const TImportPlan &plan)
{
    TImportResult result;
    Apply([&] {
        // Cleared inside the body, so the counts start from zero whenever it runs.
        result = {};
        std::vector<int> people;
        for (const TImportPlan::TPerson &person : plan.People())
            people.push_back(insertPerson(person));
        std::vector<int> items;
        for (const TImportPlan::TItem &item : plan.Items())
            items.push_back(insertItem(item, people));
        // An end with a positive Id is already in the database; otherwise New is its position
        // among the items inserted above.
        const auto id = [&](const TImportPlan::TEnd &end) { return end.Id > 0 ? end.Id : items[size_t(end.New)]; };
        // One announcement per parent and link table, after the commit.
        std::map<std::pair<QString, int>, int> announced;
        for (const TImportPlan::TLink &link : plan.Links()) {
            const QString table = Schema::LinkTableName(link.Parent.Kind, link.Child.Kind);
            const TLinkRowValues now{id(link.Parent), id(link.Child), link.Num, link.Zone, link.Position};
            if (link.LinkId > 0) {
                // The values read earlier go along with the new ones. Parent and child are the
                // same in both, so only the number, zone and position of a link change here.
                UpdateLink(table, link.LinkId,
                           {now.Parent, now.Child, link.ReadNum, link.ReadZone, link.ReadPosition}, now);
                ++result.LinksChanged;
            } else {
                // A pair with a new end cannot be held by another session.
                InsertLink(table, now, link.Parent.Id > 0 && link.Child.Id > 0 ? link.HeldBefore : -1);
                ++result.LinksWritten;
            }
            // A later child replaces an earlier one: three children written under one parent in
            // one table leave a single entry with the id of the third.
            announced[{table, now.Parent}] = now.Child;
        }
        for (const auto &[where, child] : announced) {
            // The parent's kind is found from the link table's name, from the part before its
            // first underscore.
            const TItemKind parentKind = *Schema::KindFromTableName(where.first.section(u'_', 0, 0));
            AnnounceUpdated(where.first, child, {{Schema::TableName(parentKind), where.second}});
        }
        result.ItemsWritten = int(items.size());
        result.PeopleWritten = int(people.size());
    });
    return result;
}
