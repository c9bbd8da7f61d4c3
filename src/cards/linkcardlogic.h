#pragma once

#include "cardcommon.h"

#include "model/dependent.h"
#include "model/izd.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <stdexcept>

class TDuplicateQuestion;

// The link card: an item in its place inside one parent, saved with its
// link row (quantity, zone, position) through one TDependent record. What
// the card is and decides lives here; TFCardArticle only shows it.

struct TLinkCardInfo
{
    int KindCode;
    TItemKind Kind;
    QString NewAlias;     // "Новая деталь" (no leading blank)
    QString ChangeAlias;  // "Изменить деталь"
    QString NamedCaption; // the caption of the name's group
};

// Assembly unit, detail, standard part, material, documentation, purchased item.
const QList<TLinkCardInfo> &LinkCards();
// The card of an alias (new or change); null for any other text.
const TLinkCardInfo *LinkCardForAlias(const QString &alias);
// Every alias of the link card, separated by ";".
QString LinkCardAliases();

// Standard parts, materials and purchased items: no signers, file, format
// or cipher (kinds 3, 4, 7).
bool IsShortLinkKind(int kindCode);
// Standard parts and materials keep their marking in the name: the cipher's group is off.
bool CipherDisabled(int kindCode);

// The tool bar of the link card and its two commands without a button.
QList<TCardCommandInfo> LinkCardCommands();

// A quantity: a whole number from 1 to `maximum`, digits only (no sign,
// no fraction, no blank box). Nothing for any other text.
inline constexpr int kCardQuantityMax = 999999;
inline constexpr int kDropQuantityMax = 99999999;
std::optional<int> ParseQuantity(const QString &text, int maximum);
QString QuantityRefusal(const QString &text, int maximum);

class TLinkCardLogic : public TCardSigners
{
public:
    TLinkCardLogic(const TLinkCardInfo &card, const QString &alias);

    const TLinkCardInfo &Card() const { return m_card; }
    bool ChangeMode() const { return m_changeMode; }

    // The parent given at opening (copied); none at the root.
    void SetParent(const TIzdNode *node);
    const std::optional<TIzdNode> &Parent() const { return m_parent; }
    // "cipher name" of the parent, as EditRoot shows it.
    QString ParentText() const;

    // Makes the record; the window binds its boxes before Initialise.
    void MakeRecord(const QString &connectionString, TDuplicateQuestion *question);
    TDependent &Record() { return *m_record; }
    bool HasRecord() const { return m_record != nullptr; }

    // In change mode the item id and link id (-1 when missing); the window
    // parameters become the ancestor list; without a parent node the first
    // parameter (kind table, id above 0) of at least two names the parent,
    // whose cipher and name are read. Then the item is loaded when its id
    // is above 0. A new card starts with the quantity 1.
    void Initialise(const TFormParams *params, int idItem, int idTree);
    TKVOInteger &Signer(int tag) override;
    bool HasSigners() const override { return !IsShortLinkKind(m_card.KindCode); }

    // A card saves no item without a cipher and a name (EValueRefused).
    void CheckNamed();
    // Before "Удалить": nothing when no item is shown (the id is 0 or below).
    std::optional<TCardQuestionText> DeleteQuestion();
    QString SavedStatus(TCardCommand command);
    // The boxes (the item's or the link's) hold something not yet written.
    bool HasUnsavedChanges();
    bool ShowsStoredItem() const { return m_record && m_record->id.SavedValue() > 0; }
    // The item's table and the id of the stored item shown (0: none, also
    // once it was deleted).
    std::pair<QString, qint64> EditedItem() const
    {
        const QString table = m_record ? m_record->KindTable() : QString();
        return {table, storedId()};
    }

    // "Добавить": the quantity's text is checked first, then every text's
    // length; id := 0 and the record saves as new (the duplicate question,
    // the link row, the notices).
    void AddNew(const QString &quantityText);
    // "Изменить": with an item id above 0.
    void Update(const QString &quantityText);
    // "Удалить": with an item id above 0; then id := 0 in any case.
    void Delete();

private:
    qint64 storedId() const
    {
        return ShowsStoredItem() && m_record->id.Value() == m_record->id.SavedValue() ? m_record->id.Value() : 0;
    }
    void check(const QString &quantityText);

    const TLinkCardInfo &m_card;
    bool m_changeMode;
    std::optional<TIzdNode> m_parent;
    std::unique_ptr<TDependent> m_record;
};
