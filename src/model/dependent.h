#pragma once

#include "duplicatequestion.h"
#include "izd.h"
#include "kvocustomobject.h"
#include "pathlist.h"
#include "schemanames.h"

#include <QString>

#include <array>
#include <optional>

// The record behind the link card: an item of one kind together with its
// link row (quantity, zone, position) under one parent. It saves both,
// asks before it links an item of the same cipher and name that exists
// already, and announces every write and the ancestors of the change.
class TDependent : public TKVOCustomObject
{
public:
    // Kind codes 0 to 7 (Schema::KindCode); 5 and unknown codes have no table
    // and the record then does nothing.
    TDependent(const QString &connectionString, int kindCode);

    int KindCode() const { return m_kindCode; }
    const QString &KindTable() const { return m_kindTable; }

    // Item descriptors: id, cipher, named, description for every kind;
    // author, format, auditor, checker, supervisor, pages, fdate, FileName
    // for the full kinds only.
    TKVOInteger id;
    TKVOString cipher;
    TKVOString named;
    TKVOInteger author;
    TKVOString format;
    TKVOString description;
    TKVOInteger auditor;
    TKVOInteger checker;
    TKVOInteger supervisor;
    TKVOInteger pages;
    TKVODateTime fdate;
    TKVOString FileName;
    // The link row's values; bound like descriptors, written by their own statements.
    TKVOInteger quantity;
    TKVOString zone;
    TKVOInteger position;

    // The parent the item is linked into; not owned.
    void SetParentNode(const TIzdNode *node) { m_parentNode = node; }
    const TIzdNode *ParentNode() const { return m_parentNode; }
    // Parent table + "_" + kind table + "_tree"; empty without a parent or
    // for a pair that has no link table.
    QString LinkTable() const;
    // The link row being edited (-1 when the caller has none).
    int LinkId() const { return m_linkId; }
    void SetLinkId(int linkId) { m_linkId = linkId; }

    // The ancestors sent with 0x0432 after each save.
    void SetPathList(const TPathList &path) { m_pathList = path; }
    const TPathList &PathList() const { return m_pathList; }

    // Not owned; without one an existing item is never linked.
    void SetDuplicateQuestion(TDuplicateQuestion *question) { m_question = question; }

    const QString &AuthorName() const { return m_names[0]; }
    const QString &AuditorName() const { return m_names[1]; }
    const QString &CheckerName() const { return m_names[2]; }
    const QString &SupervisorName() const { return m_names[3]; }

    // The item by id, the signers' names (full kinds), and with a parent
    // the quantity, zone and position of its link row.
    void Load() override;
    void ReadRow() override;
    // Links an existing item of the same cipher and name when the question
    // is answered Yes (announcing the link; the id becomes that item's only
    // then, and a unit that would contain itself is refused), otherwise inserts the item (signers 0 stored as 1,
    // the assembly drawing for a product or unit); then the link row unless
    // the parent holds the item already; then 0x0432.
    void Insert(int tableCount = -1) override;
    // The changed item columns and the changed link values (quantity above
    // 0 and a parent set) in one transaction: both are written or neither
    // (a link row deleted meanwhile refuses the whole change); each
    // announced once committed; then 0x0432.
    void Update(int tableCount = -1) override;
    // The item row and its link rows in one transaction; then the deletion
    // and 0x0432.
    void Delete(int tableCount = -1) override;

    // "Изделие ", "Сборочная единица ", ... by kind code.
    static QString KindLabel(int kindCode);

private:
    void loadLink();
    // announce: the link notification follows (an existing item was linked).
    void insertLink(bool announce);
    void notifyPath();
    void markLinkSaved();

    int m_kindCode;
    std::optional<TItemKind> m_kind;
    QString m_kindTable;
    const TIzdNode *m_parentNode = nullptr;
    TPathList m_pathList;
    int m_linkId = 0;
    TDuplicateQuestion *m_question = nullptr;
    std::array<QString, 4> m_names;
};
