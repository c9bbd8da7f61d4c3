#pragma once

#include "cardcommon.h"

#include "model/itemkinds.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <utility>

// The seven item cards: one item of one kind, shown, added, changed and
// deleted through the kind's "One" record. What a card is and decides
// lives here; the window (TFCardItem) only shows it.

struct TItemCardInfo
{
    QString ClassName; // "TFCardDetail"
    TItemKind Kind;
    QString NewAlias;    // " Новая деталь" (no leading blank for the product)
    QString ChangeAlias; // " Изменить деталь"
    // Product, assembly unit, detail: cipher, name, signers, date, format,
    // pages, note and drawing file. The other cards show one or two boxes.
    bool Full = false;
    // Short cards: the box "Наименование " (Edit1, named) beside
    // "Обозначение" (Edit2, cipher); without it Edit2 holds the marking in
    // named and cipher stays empty.
    bool NameBox = false;
};

// In the order of the kinds: product, assembly unit, detail, standard part,
// material, purchased item, documentation.
const QList<TItemCardInfo> &ItemCards();
const TItemCardInfo &ItemCard(TItemKind kind);
// "new alias;change alias", as the registry takes them.
QString ItemCardAliases(const TItemCardInfo &card);

// The tool bar of a card, left to right.
QList<TCardCommandInfo> ItemCardCommands(const TItemCardInfo &card);

class TItemCardLogic : public TCardSigners
{
public:
    TItemCardLogic(const TItemCardInfo &card, const QString &alias);

    const TItemCardInfo &Card() const { return m_card; }
    // Opened under the change alias: loads its item at start.
    bool ChangeMode() const { return m_changeMode; }

    // Makes the record; in change mode sets its id to `idItem` (-1 when
    // the parameter is missing or not a number) and loads it when above 0.
    // The window binds its boxes between MakeRecord and Load.
    void MakeRecord(const QString &connectionString);
    void Load(int idItem);
    TIzdCustom &Record() { return *m_record; }
    bool HasRecord() const { return m_record != nullptr; }
    TKVOInteger &Signer(int tag) override;

    // A card saves no item without a cipher and a name (EValueRefused).
    void CheckNamed();
    // Before "Добавить": an item of the kind with the shown cipher exists.
    std::optional<TCardQuestionText> SameCipher();
    // Before "Удалить": nothing when no item is shown (the id is 0 or below).
    std::optional<TCardQuestionText> DeleteQuestion();
    // What the status bar says after the command.
    QString SavedStatus(TCardCommand command);
    // The boxes hold something not yet written.
    bool HasUnsavedChanges();
    // "Изменить" writes a shown item; "Добавить" stores a new one.
    bool ShowsStoredItem() const { return m_record && m_record->id.SavedValue() > 0; }
    // The item's table and the id of the stored item shown (0: none, also
    // once it was deleted).
    std::pair<QString, qint64> EditedItem() const
    {
        return {Schema::TableName(m_card.Kind), storedId()};
    }

    // "Добавить": id := 0 and insert (a second item when one is shown).
    void AddNew();
    // "Изменить": with an id other than 0, update (a negative id inserts).
    void Update();
    // "Удалить": with an id other than 0, delete; then id := 0 in any case,
    // the values stay shown.
    void Delete();


private:
    qint64 storedId() const
    {
        return ShowsStoredItem() && m_record->id.Value() == m_record->id.SavedValue() ? m_record->id.Value() : 0;
    }
    const TItemCardInfo &m_card;
    bool m_changeMode;
    std::unique_ptr<TIzdCustom> m_record;
};
