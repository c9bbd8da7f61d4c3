#pragma once

#include "kindmessages.h"
#include "kvocustomobject.h"
#include "pathlist.h"
#include "schemanames.h"

#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// The record objects of the seven item kinds: a base class per kind that
// declares the table and its descriptors, and a "One" class that handles
// one row by its id, looks up the signers' names, gives products and
// assembly units their assembly drawing, removes an item's links when it is
// deleted, and announces every write.
class TIzdCustom : public TKVOCustomObject
{
public:
    TIzdCustom(const QString &connectionString, TItemKind kind);

    TItemKind Kind() const { return m_kind; }
    QString KindTable() const { return Schema::TableName(m_kind); }

    // Descriptors of the full set, in field order. The short kinds
    // (Standartes, Materiales, Shoping) declare only id, cipher, named and
    // author; their other members take part in no statement.
    TKVOInteger id;
    TKVOString cipher;
    TKVOString named;
    TKVOInteger author;
    TKVOInteger auditor;
    TKVOInteger checker;
    TKVOInteger supervisor;
    TKVOString format;
    TKVOInteger pages;
    TKVODateTime fdate;
    TKVOString FileName;
    TKVOString description;
    TKVOInteger isClosed;

    // The whole table; reads its first row.
    void Load() override;
    void ReadRow() override;

    // Id of the row whose links Delete removes.
    int CascadeId() const { return m_cascadeId; }

    // The ancestors that the main window expands after a change (0x0432);
    // none by default, and then 0x0432 carries 0.
    void SetPathList(const TPathList &path) { m_pathList = path; }
    void ClearPathList() { m_pathList.reset(); }
    const std::optional<TPathList> &PathList() const { return m_pathList; }

    // Deletes the link rows of the table that name the cascade id on that
    // side, then announces it (the table's number and 0x0432) when the
    // table has a number.
    void RemoveLinks(const QString &linkTable, TLinkSide side);

    // Developer, reviewer, standards controller, approver (full kinds; filled
    // by the "One" classes' Load).
    const QString &AuthorName() const { return m_names[0]; }
    const QString &AuditorName() const { return m_names[1]; }
    const QString &CheckerName() const { return m_names[2]; }
    const QString &SupervisorName() const { return m_names[3]; }

protected:
    // The behaviour of the "One" classes.
    void LoadOne();
    void InsertOne(int tableCount);
    void UpdateOne(int tableCount);
    void DeleteOne(int tableCount);

    TLParam PathParam() const { return m_pathList ? PointerParam(&*m_pathList) : 0; }

private:
    TItemKind m_kind;
    int m_cascadeId = 0;
    std::optional<TPathList> m_pathList;
    std::array<QString, 4> m_names;
};

// The link rows removed when an item of the kind is deleted, in order.
// Besides the tables that have notification numbers, a product or assembly
// unit loses its rows in the Shoping and Documents link tables and a
// purchased item or documentation row the rows that contain it.
QList<QPair<QString, TLinkSide>> LinkCascade(TItemKind kind);
// "DELETE FROM " + link table, "WHERE id_child = " or "WHERE id_parent = " + id.
QStringList RemoveLinksStatement(const QString &linkTable, TLinkSide side, int id);
// Runs that statement on the connection, inside the caller's transaction,
// and returns the journal rows of the link rows it removed (read just
// before), each with the table's number for that side.
QList<TJournalChange> RemoveLinkRows(TODBCConnection &connection, const QString &linkTable, TLinkSide side, int id);

// Signers that are 0 become 1 (the default signer) before a full-kind row
// is inserted.
void ApplyPeopleDefaults(TKVOInteger &author, TKVOInteger &auditor, TKVOInteger &checker, TKVOInteger &supervisor);
// The display name of a person (empty for 0, an id without a row, or the
// placeholder person "—").
QString PersonDisplayName(int id);
// The display names of the four signers, in that order.
std::array<QString, 4> SignerNames(TKVOInteger &author, TKVOInteger &auditor, TKVOInteger &checker,
                                   TKVOInteger &supervisor);

// The assembly drawing of a new product or assembly unit: a documentation
// row "<cipher>СБ", "Сборочный чертеж" by the given author (when above 0),
// linked with num 1 through the link table. Returns the documentation id.
int CreateAutoDocumentation(const QString &connectionString, const QString &linkTable, const QString &cipher,
                            int itemId, int author);

// What follows the insert of an item's row: a product or assembly unit gets
// its assembly drawing, then `announce` sends the kind's insertion
// notification, also when the drawing failed; that failure is raised after it.
void CompleteNewItem(TItemKind kind, const QString &connectionString, int id, const QString &cipher, int author,
                     const std::function<void(quint32, TLParam)> &announce);

// "One" behaviour on top of a kind's base class.
template <class Base>
class TIzdOne : public Base
{
public:
    using Base::Base;
    void Load() override { this->LoadOne(); }
    // Signers 0 become 1 (full kinds), the row is written, id := the new id,
    // a product or assembly unit gets its assembly drawing, and the
    // insertion is announced (also when the drawing failed; that failure is
    // raised afterwards). Nothing happens when there was nothing to write.
    void Insert(int tableCount = -1) override { this->InsertOne(tableCount); }
    // Inserts when the id is 0 or below; announces the update in any case.
    void Update(int tableCount = -1) override { this->UpdateOne(tableCount); }
    // The row and its link rows in one transaction; then the announcements.
    void Delete(int tableCount = -1) override { this->DeleteOne(tableCount); }
};

#define TAVREL_ITEM_KIND(ListClass, OneClass, KindValue)                                                    \
    class ListClass : public TIzdCustom                                                                     \
    {                                                                                                       \
    public:                                                                                                 \
        explicit ListClass(const QString &connectionString) : TIzdCustom(connectionString, KindValue) {} \
    };                                                                                                      \
    class OneClass final : public TIzdOne<ListClass>                                                       \
    {                                                                                                       \
    public:                                                                                                 \
        using TIzdOne::TIzdOne;                                                                             \
    };

TAVREL_ITEM_KIND(TIzdelieList, TIzdelieOne, TItemKind::Izdelie)
TAVREL_ITEM_KIND(TCE, TCEOne, TItemKind::CE)
TAVREL_ITEM_KIND(TDetail, TDetailOne, TItemKind::Detailes)
TAVREL_ITEM_KIND(TDocuments, TDocumentsOne, TItemKind::Documents)
TAVREL_ITEM_KIND(TStandart, TStandartOne, TItemKind::Standartes)
TAVREL_ITEM_KIND(TMaterial, TMaterialOne, TItemKind::Materiales)
TAVREL_ITEM_KIND(TShoping, TShopingOne, TItemKind::Shoping)

#undef TAVREL_ITEM_KIND

// The "One" record of a kind.
std::unique_ptr<TIzdCustom> MakeItemOne(TItemKind kind, const QString &connectionString);
