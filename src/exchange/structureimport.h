#pragma once

#include "csvtable.h"
#include "exchangecolumns.h"

#include "db/odbcdatetime.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class TODBCConnection;

// Which column of a file holds which field: the column's index per field,
// fields without a column left out.
struct TImportMapping
{
    QHash<TExchangeField, int> Columns;

    std::optional<int> Column(TExchangeField field) const;
    bool operator==(const TImportMapping &) const = default;
};

// The mapping found from a header by the titles the export writes and the
// usual short forms ("Шифр", "Кол.", "Поз.", "Прим.", "Тип", ...), letter
// case and blanks at the ends ignored; a field found twice keeps its first
// column.
TImportMapping MappingFromHeader(const QStringList &header);
// The mapping as the pairs "column title=field title", and back (pairs
// naming a column the header lacks or no field are left out).
QStringList MappingPairs(const QStringList &header, const TImportMapping &mapping);
TImportMapping MappingFromPairs(const QStringList &header, const QStringList &pairs);
// The field of a title the export writes, or of a short form.
std::optional<TExchangeField> FieldFromTitle(const QString &title);

// What the import will do with a row.
enum class TImportItemAction : quint8 { New, Existing, Target };
enum class TImportLinkAction : quint8 { None, New, Changed, Unchanged, Repeated };

struct TImportLine
{
    int Line = 0;
    int Level = 0;
    TItemKind Kind = TItemKind::Detailes;
    QString Cipher;
    QString Named;
    TImportItemAction Item = TImportItemAction::New;
    int ItemId = 0; // the existing item's id
    TImportLinkAction Link = TImportLinkAction::None;
    QString Text; // what happens, in words
};

// A row refused, with the line of the file.
struct TImportError
{
    int Line = 0;
    QString Message;
    QString Text() const; // "Строка N: message"
};

// The plan of an import, read against the database: a line per row and
// every error. Applied only when it has no error.
class TImportPlan
{
public:
    QList<TImportLine> Lines;
    QList<TImportError> Errors;

    int NewItems() const { return int(m_items.size()); }
    int NewLinks() const;
    int ChangedLinks() const;
    int UnchangedLinks() const;
    int NewPeople() const { return int(m_people.size()); }
    // "новых ДСЕ: 3, новых связей: 5, изменённых связей: 1, без изменений: 4".
    QString Summary() const;

    // ---- what the applying writes ----
    struct TItem
    {
        TItemKind Kind = TItemKind::Detailes;
        QString Cipher, Named, Format, FileName, Description;
        int Pages = 0, IsClosed = 0;
        TDateTime Fdate = 0;
        // Signers: an existing person's id (>= 0), or -1 - index of a new person.
        int Signers[4] = {0, 0, 0, 0};
        int Line = 0;
    };
    struct TPerson
    {
        QString Surname, FirstName, Patronymic;
    };
    // An end of a link: an existing item (Id > 0) or a new one (New >= 0).
    struct TEnd
    {
        TItemKind Kind = TItemKind::Detailes;
        int Id = 0;
        int New = -1;
    };
    struct TLink
    {
        TEnd Parent, Child;
        int Num = 1;
        QString Zone;
        int Position = 0;
        int Line = 0;
        // A changed link: its id and the values it held when read.
        int LinkId = 0;
        int ReadNum = 0;
        std::optional<QString> ReadZone;
        std::optional<int> ReadPosition;
        int HeldBefore = 0; // rows of the pair before this new one
    };
    const std::vector<TItem> &Items() const { return m_items; }
    const std::vector<TPerson> &People() const { return m_people; }
    const std::vector<TLink> &Links() const { return m_links; }

private:
    friend class TImportPlanner;
    std::vector<TItem> m_items;
    std::vector<TPerson> m_people;
    std::vector<TLink> m_links; // new and changed; unchanged ones are not written
};

// Reads the table against the database and plans the import: each row is
// matched to an existing item by kind and cipher (the name for standard
// parts and materials), blanks and letter case ignored, and its link to
// the row above it to an existing link row. With `into` (a product or an
// assembly unit) the rows of level 1 go into that unit and a row of level
// 0 stands for it; without a level column every row is of level 1. Errors:
// a missing cipher, a number that is no whole number, an unknown kind, a
// level that jumps, a part that would hold rows, a unit that would contain
// itself, a unit given twice with different rows. EODBCError from the
// driver.
TImportPlan PlanImport(TODBCConnection &connection, const TSheetTable &table, const TImportMapping &mapping,
                       std::optional<std::pair<TItemKind, int>> into = std::nullopt);

// The result of applying.
struct TImportResult
{
    int ItemsWritten = 0;
    int LinksWritten = 0;
    int LinksChanged = 0;
    int PeopleWritten = 0;
};

// Writes the plan in one transaction of a connection of its own, all or
// nothing: the new people and items (as the file gives them; a product or
// assembly unit gets no assembly drawing of its own, the file holds its
// documentation), the new link rows and the changed ones where they still
// hold what was read; every row journalled, the notifications sent after
// the commit. Raises EImportRefused for a plan with errors, ELinkRowChanged
// when another session changed a link meanwhile, EValueTooLarge for a text
// longer than its column, EODBCError; nothing is written then.
TImportResult ApplyImport(const QString &connectionString, const TImportPlan &plan);

class EImportRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
