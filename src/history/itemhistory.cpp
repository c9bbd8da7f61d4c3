/*
 * Turns journal entries about one item into lines of text for people. ReadItemHistory goes over
 * the entries twice: first TLabels collects the ids at the other ends of the links and reads their
 * labels together, then TDescriber writes the lines using those labels. An entry can yield no
 * line, one line or several, and they share its number, time, user and reason. The remaining
 * functions filter the finished rows and format them for the table and the CSV without going back
 * to the database.
 */
#include "itemhistory.h"

#include "itemrows.h"

#include "model/journal.h"

#include "db/odbcconnection.h"
#include "db/textfunctions.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <map>
#include <optional>

namespace {

using TItemKey = std::pair<TItemKind, int>;

// The caption of an item column, as the cards show it.
QString columnCaption(TItemKind kind, const QString &column)
{
    static const std::map<QString, QString> captions = {
        {QStringLiteral("cipher"), QStringLiteral("Обозначение")},
        {QStringLiteral("named"), QStringLiteral("Наименование")},
        {QStringLiteral("format"), QStringLiteral("Формат")},
        {QStringLiteral("filename"), QStringLiteral("Путь к файлу с чертежем")},
        {QStringLiteral("author"), QStringLiteral("Разработчик")},
        {QStringLiteral("auditor"), QStringLiteral("Проверил")},
        {QStringLiteral("checker"), QStringLiteral("Н. контроль")},
        {QStringLiteral("supervisor"), QStringLiteral("Утвердил")},
        {QStringLiteral("pages"), QStringLiteral("Листов")},
        {QStringLiteral("fdate"), QStringLiteral("Дата выпуска")},
        {QStringLiteral("description"), QStringLiteral("Примечание")},
        {QStringLiteral("isclosed"), QStringLiteral("Закрыто")},
    };
    // The captions are keyed in lower case, while the journal's key may be spelled otherwise.
    const QString key = column.toLower();
    // Standard parts and materials keep their marking in named.
    if (key == u"named" && (kind == TItemKind::Standartes || kind == TItemKind::Materiales))
        return QStringLiteral("Обозначение");
    const auto found = captions.find(key);
    // A column without a caption is shown under its own name, so its change still appears in the
    // history.
    return found == captions.end() ? column : found->second;
}

// The link's own columns, in the order they are shown.
const QStringList &linkColumns()
{
    static const QStringList columns{QStringLiteral("num"), QStringLiteral("zone"), QStringLiteral("position")};
    return columns;
}

// Meant for the names from linkColumns(): whatever is neither num nor zone is captioned as the
// position.
QString linkColumnCaption(const QString &column)
{
    if (column == u"num")
        return QStringLiteral("количество");
    return column == u"zone" ? QStringLiteral("зона") : QStringLiteral("позиция");
}

// "количество 2, зона А1, позиция 4": what a link row holds (no zone or
// position when it has none).
QString linkText(const TRowFields &fields)
{
    QStringList parts;
    for (const QString &column : linkColumns()) {
        const QString value = fields.value(column).trimmed();
        // The quantity stays even when it is empty or 0; the other two are dropped then. For num
        // 2, an empty zone and position 0 the text is "количество 2".
        if (column != u"num" && (value.isEmpty() || value == u"0"))
            continue;
        parts.append(linkColumnCaption(column) + u' ' + value);
    }
    return parts.join(QStringLiteral(", "));
}

// An end of a link row before and after the entry (0: the row did not exist).
struct TEnds
{
    int ParentBefore = 0, ChildBefore = 0, ParentAfter = 0, ChildAfter = 0;
};

// The ends after the entry are the ids in the entry itself. The ends before come from the old
// values where these hold a number, else from the same ids, meaning that end did not move. An
// update with id_parent 7 in Before and ParentId 9 gives 7 before and 9 after. An insert leaves
// the ends before at 0, a delete the ends after.
TEnds linkEnds(const TJournalEntry &e)
{
    TEnds ends;
    const auto id = [](const QJsonObject &o, const char *column, qint64 fallback) {
        const QJsonValue v = o.value(QLatin1String(column));
        return int(v.isDouble() ? qint64(v.toDouble()) : fallback);
    };
    if (e.Action != Journal::Insert) {
        ends.ParentBefore = id(e.Before, "id_parent", e.ParentId);
        ends.ChildBefore = id(e.Before, "id_child", e.ChildId);
    }
    if (e.Action != Journal::Delete) {
        ends.ParentAfter = int(e.ParentId);
        ends.ChildAfter = int(e.ChildId);
    }
    return ends;
}

// The labels of the other ends of the links, read once: the current row,
// else the row as the journal last saw it.
class TLabels
{
public:
    // Id 0 marks an end that did not exist, so it is not looked up. The set drops repeats, as one
    // neighbour may occur in many entries.
    void want(TItemKind kind, int id)
    {
        if (id > 0)
            m_wanted[kind].insert(id);
    }
    // Call it after the last want(): the labels are built here, from the ids collected so far.
    // Current rows are read together per kind, and just the ids without a row cost a journal query
    // of their own. With journal false those ids get the table name and id as their label.
    void read(TODBCConnection &connection, bool journal)
    {
        for (const auto &[kind, ids] : m_wanted) {
            const QList<int> list(ids.begin(), ids.end());
            const std::map<int, TRowFields> rows = ReadItemRows(connection, kind, list);
            for (int id : list) {
                const auto found = rows.find(id);
                TRowFields fields;
                if (found != rows.end()) {
                    fields = found->second;
                } else if (journal) {
                    // After a delete the last known values are in Before; after an insert or
                    // update they are in After.
                    const TJournalEntry last = LastJournalEntry(connection, Schema::TableName(kind), id);
                    fields = JournalFields(last.Action == Journal::Delete ? last.Before : last.After);
                }
                m_labels[{kind, id}] = ItemFieldsLabel(kind, id, fields);
            }
        }
    }
    // An id that was not read gets the same table name and id text that ItemFieldsLabel gives a
    // row without cipher and name.
    QString plain(TItemKind kind, int id) const
    {
        const auto found = m_labels.find({kind, id});
        return found != m_labels.end() ? found->second
                                       : Schema::TableName(kind) + QStringLiteral(" id ") + QString::number(id);
    }
    QString label(TItemKind kind, int id) const { return KindAndLabel(kind, plain(kind, id)); }

private:
    std::map<TItemKind, QSet<int>> m_wanted;
    std::map<TItemKey, QString> m_labels;
};

// Describes one entry in the history of the item (kind, id).
class TDescriber
{
public:
    TDescriber(TItemKind kind, int id, const TLabels &labels) : m_kind(kind), m_id(id), m_labels(labels) {}

    // Appends the lines of one entry to out. An entry about neither the item's own row nor a link
    // table adds nothing.
    void describe(const TJournalEntry &e, QList<THistoryRow> &out) const
    {
        THistoryRow base;
        base.Seq = e.Seq;
        base.Time = e.Time;
        base.User = e.User;
        base.Computer = e.Computer;
        base.Reason = e.Reason;
        const auto add = [&](const QString &what, const QString &before, const QString &after) {
            THistoryRow row = base;
            row.What = what;
            row.Before = before;
            row.After = after;
            out.append(row);
        };
        // Kind and id must both match, since rows of different tables can share an id.
        if (Schema::KindFromTableName(e.Table) == m_kind && e.RowId == m_id) {
            describeItem(e, add);
            return;
        }
        const auto kinds = Schema::LinkTableKinds(e.Table);
        if (!kinds)
            return;
        const TEnds ends = linkEnds(e);
        // The pair holds the parent's kind first and the child's kind second. The two checks are
        // not exclusive: where a link table joins items of one kind, the item may be at either
        // end. The flags passed then decide, and a role the item had neither before nor after
        // yields no line.
        if (kinds->second == m_kind)
            describeLink(e, add, ends.ChildBefore == m_id, ends.ChildAfter == m_id, kinds->first, ends.ParentBefore,
                         ends.ParentAfter, QStringLiteral("Включено в: "), QStringLiteral("Исключено из: "),
                         QStringLiteral(" в: "));
        if (kinds->first == m_kind)
            describeLink(e, add, ends.ParentBefore == m_id, ends.ParentAfter == m_id, kinds->second, ends.ChildBefore,
                         ends.ChildAfter, QStringLiteral("Добавлено в состав: "), QStringLiteral("Убрано из состава: "),
                         QStringLiteral(": "));
    }

private:
    template<class Add>
    void describeItem(const TJournalEntry &e, const Add &add) const
    {
        if (e.Action == Journal::Insert) {
            add(QStringLiteral("Создано"), QString(), ItemFieldsLabel(m_kind, m_id, JournalFields(e.After)));
        } else if (e.Action == Journal::Delete) {
            add(QStringLiteral("Удалено"), ItemFieldsLabel(m_kind, m_id, JournalFields(e.Before)), QString());
        } else {
            // One line per column found in After. A column missing from Before shows an empty old
            // value.
            for (auto it = e.After.begin(); it != e.After.end(); ++it)
                add(QStringLiteral("Изменено: ") + columnCaption(m_kind, it.key()),
                    JournalValueText(e.Before.value(it.key())), JournalValueText(it.value()));
        }
    }

    // One role of the item in a link row: `wasHere` / `isHere` whether the
    // item was that end before / after the entry; the other end is of
    // `otherKind`, `otherBefore` / `otherAfter`.
    template<class Add>
    void describeLink(const TJournalEntry &e, const Add &add, bool wasHere, bool isHere, TItemKind otherKind,
                      int otherBefore, int otherAfter, const QString &added, const QString &removed,
                      const QString &changedIn) const
    {
        // Keys come out in lower case here, so before and after can be asked by the names in
        // linkColumns().
        const TRowFields before = JournalFields(e.Before);
        const TRowFields after = JournalFields(e.After);
        if (e.Action == Journal::Insert && isHere) {
            add(added + m_labels.label(otherKind, otherAfter), QString(), linkText(after));
        } else if (e.Action == Journal::Delete && wasHere) {
            add(removed + m_labels.label(otherKind, otherBefore), linkText(before), QString());
        } else if (e.Action == Journal::Update) {
            // A moved link is told as a removal and an addition. If the item is the child and the
            // parent changes from 7 to 9, it gets a removed line for 7 and an added line for 9. If
            // the child itself changes from 5 to 6, item 5 sees just the removal and item 6 just
            // the addition.
            if (wasHere && (!isHere || otherBefore != otherAfter))
                add(removed + m_labels.label(otherKind, otherBefore), QString(), QString());
            if (isHere && (!wasHere || otherBefore != otherAfter))
                add(added + m_labels.label(otherKind, otherAfter), QString(), QString());
            // Once the link has left the item, its new quantity, zone and position belong to
            // another item's history.
            if (!isHere)
                return;
            // Columns the entry does not carry in After produce no line. The label is that of the
            // new other end, so after a move the values are told of the place the link now has.
            for (const QString &column : linkColumns())
                if (e.After.contains(column))
                    add(QStringLiteral("Изменено ") + linkColumnCaption(column) + changedIn
                            + m_labels.label(otherKind, otherAfter),
                        before.value(column), after.value(column));
        }
    }

    TItemKind m_kind;
    int m_id;
    // Held by reference: the labels must be read before describe() is called and must outlive the
    // describer.
    const TLabels &m_labels;
};

} // namespace

// Collects the names in row order without repeats, then sorts by character code, so capitals come
// before small letters.
QStringList TItemHistory::Users() const
{
    QStringList users;
    for (const THistoryRow &row : Rows)
        if (!users.contains(row.User))
            users.append(row.User);
    std::sort(users.begin(), users.end());
    return users;
}

bool THistoryFilter::Accepts(const THistoryRow &row) const
{
    if (!User.isEmpty() && row.User != User)
        return false;
    // Without a period the answer is known here, and the row's time need not be parsed.
    if (!From.isValid() && !To.isValid())
        return true;
    // The period is in local days while the row holds UTC, so the time is converted before its day
    // is taken: 22:30 UTC belongs to the next day at UTC+3. Both bounds are inclusive.
    const QDate day = QDateTime::fromString(row.Time, Qt::ISODateWithMs).toLocalTime().date();
    return (!From.isValid() || day >= From) && (!To.isValid() || day <= To);
}

TItemHistory ReadItemHistory(TODBCConnection &connection, TItemKind kind, int id)
{
    TItemHistory history;
    history.Kind = kind;
    history.Id = id;
    if (!connection.Connected())
        connection.Connect();
    history.JournalPresent = JournalPresent(connection);
    TLabels labels;
    // The item's own label is wanted as well, since it may have no link entries that would bring
    // it in.
    labels.want(kind, id);
    // Without a journal the label can come just from the current row. The result has no rows, and
    // JournalPresent tells this apart from an item with an empty history.
    if (!history.JournalPresent) {
        labels.read(connection, false);
        history.Label = labels.plain(kind, id);
        return history;
    }
    const QList<TJournalEntry> entries = ReadItemJournal(connection, kind, id);
    for (const TJournalEntry &e : entries) {
        const auto kinds = Schema::LinkTableKinds(e.Table);
        if (!kinds)
            continue;
        // Both the old and the new ends are collected, because a moved link names both neighbours.
        const TEnds ends = linkEnds(e);
        if (kinds->second == kind) {
            labels.want(kinds->first, ends.ParentBefore);
            labels.want(kinds->first, ends.ParentAfter);
        }
        if (kinds->first == kind) {
            labels.want(kinds->second, ends.ChildBefore);
            labels.want(kinds->second, ends.ChildAfter);
        }
    }
    labels.read(connection, true);
    history.Label = labels.plain(kind, id);
    const TDescriber describer(kind, id, labels);
    // The entries are walked from last to first, but the lines within one entry keep the order in
    // which describe() added them.
    for (auto e = entries.crbegin(); e != entries.crend(); ++e) {
        QList<THistoryRow> rows;
        describer.describe(*e, rows);
        history.Rows += rows;
    }
    return history;
}

QList<THistoryRow> FilterHistory(const QList<THistoryRow> &rows, const THistoryFilter &filter)
{
    QList<THistoryRow> shown;
    for (const THistoryRow &row : rows)
        if (filter.Accepts(row))
            shown.append(row);
    return shown;
}

const QStringList &HistoryColumnTitles()
{
    static const QStringList titles{QStringLiteral("Время"),     QStringLiteral("Пользователь"), QStringLiteral("Компьютер"),
                                    QStringLiteral("Изменение"), QStringLiteral("Было"),         QStringLiteral("Стало"),
                                    QStringLiteral("Причина")};
    return titles;
}

QString HistoryTimeText(const QString &utcTime)
{
    const QDateTime time = QDateTime::fromString(utcTime, Qt::ISODateWithMs);
    // Text that does not parse as a time is shown as it stands, so the cell is not left blank.
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : utcTime;
}

QStringList HistoryRowTexts(const THistoryRow &row)
{
    // The order must follow HistoryColumnTitles(): HistoryCsv joins values and titles by position
    // alone.
    return {HistoryTimeText(row.Time), row.User, row.Computer, row.What, row.Before, row.After, row.Reason};
}

QString HistoryCsv(const QList<THistoryRow> &rows)
{
    QString text = CsvLine(HistoryColumnTitles());
    for (const THistoryRow &row : rows)
        text += CsvLine(HistoryRowTexts(row));
    return text;
}
