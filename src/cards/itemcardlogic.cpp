/*
 * Describes the seven item cards in one table and runs the life of the single record behind an
 * open card. The alias a card was opened under decides between new and change mode, and the kind
 * decides the record type, the captions and the commands. MakeRecord has to come before Load, the
 * checks and the commands, which use m_record without testing it; HasUnsavedChanges can be asked
 * earlier.
 */
#include "itemcardlogic.h"

namespace {

// The aliases are Cyrillic and need fromUtf8; the class names are plain ASCII.
TItemCardInfo card(const char *className, TItemKind kind, const char *newAlias, const char *changeAlias, bool full,
                   bool nameBox)
{
    return {QString::fromLatin1(className), kind, QString::fromUtf8(newAlias), QString::fromUtf8(changeAlias), full,
            nameBox};
}

} // namespace

const QList<TItemCardInfo> &ItemCards()
{
    using K = TItemKind;
    // Built on the first call and kept until the program ends, so references to its entries, such
    // as m_card, stay valid. The leading blanks belong to the aliases: without them " Новая
    // деталь" would equal the link card's "Новая деталь".
    static const QList<TItemCardInfo> cards = {
        card("TFCardIzdelie", K::Izdelie, "Новое изделие", "Изменить изделие", true, false),
        card("TFCardCE", K::CE, " Новая сборочная единица", " Изменить сборочную единицу", true, false),
        card("TFCardDetail", K::Detailes, " Новая деталь", " Изменить деталь", true, false),
        card("TFCardStandart", K::Standartes, " Новая стандартная деталь", " Изменить стандартную деталь", false,
             false),
        card("TFCardMaterial", K::Materiales, " Новый материал", " Изменить материал", false, false),
        card("TFCardSh", K::Shoping, " Новое покупное изделие", " Изменить покупное изделие", false, true),
        card("TFCardDo", K::Documents, " Новая документация", " Изменить документацию", false, true),
    };
    return cards;
}

const TItemCardInfo &ItemCard(TItemKind kind)
{
    for (const TItemCardInfo &card : ItemCards())
        if (card.Kind == kind)
            return card;
    // A kind without a card gets the first entry, the product's card.
    return ItemCards().constFirst();
}

QString ItemCardAliases(const TItemCardInfo &card)
{
    return card.NewAlias + u';' + card.ChangeAlias;
}

QList<TCardCommandInfo> ItemCardCommands(const TItemCardInfo &card)
{
    using C = TCardCommand;
    // The order here is the order on the tool bar: a detail asks for eight commands, ending with
    // ChangeBloom and Exit, a material for AddNew, Update, Delete and Exit.
    QList<TCardCommandInfo> commands = CardCommands({C::AddNew, C::Update, C::Delete});
    if (card.Full)
        commands += CardCommands({C::LookPicture, C::ChoosePeople, C::ChooseFileName});
    if (card.Kind == TItemKind::Detailes)
        commands.append(CardCommand(C::ChangeBloom));
    commands.append(CardCommand(C::Exit));
    return commands;
}

// The alias is compared exactly, blanks included; anything but the change alias means a new item.
// The card is kept by reference and must outlive this object.
TItemCardLogic::TItemCardLogic(const TItemCardInfo &card, const QString &alias)
    : m_card(card), m_changeMode(alias == card.ChangeAlias)
{
}

void TItemCardLogic::MakeRecord(const QString &connectionString)
{
    // A second call destroys the former record, and references got from Record() or Signer() die
    // with it.
    m_record = MakeItemOne(m_card.Kind, connectionString);
}

void TItemCardLogic::Load(int idItem)
{
    if (!m_changeMode)
        return;
    // Set even when it is 0 or below, so Update and Delete later see the id the card was opened
    // with.
    m_record->id.SetValue(idItem);
    if (idItem <= 0)
        return;
    m_record->Load();
    TakeSignerNames(*m_record);
}

TKVOInteger &TItemCardLogic::Signer(int tag)
{
    return SignerField(*m_record, tag);
}

namespace {

// The fields of the card: "Обозначение" alone holds the marking (named) of
// a standard part or material; the others show a cipher and a name.
bool marking(const TItemCardInfo &card)
{
    return !card.Full && !card.NameBox;
}

} // namespace

void TItemCardLogic::CheckNamed()
{
    // These cards keep their single text in named, so the cipher and its caption are passed empty.
    if (marking(m_card)) {
        CheckItemNamed(QString(), m_record->named.Value(), QString(), QStringLiteral("Обозначение"));
        return;
    }
    CheckItemNamed(m_record->cipher.Value(), m_record->named.Value(),
                   m_card.Full ? QStringLiteral("Шифр чертежа") : QStringLiteral("Обозначение"),
                   QStringLiteral("Наименование"));
}

std::optional<TCardQuestionText> TItemCardLogic::SameCipher()
{
    return SameCipherQuestion(m_card.Kind, m_record->cipher.Value(), m_record->named.Value());
}

std::optional<TCardQuestionText> TItemCardLogic::DeleteQuestion()
{
    return ItemDeleteQuestionFor(m_card.Kind, *m_record);
}

QString TItemCardLogic::SavedStatus(TCardCommand command)
{
    return ItemSavedStatus(m_card.Kind, command, m_record->cipher.Value(), m_record->named.Value());
}

bool TItemCardLogic::HasUnsavedChanges()
{
    if (!m_record)
        return false;
    try {
        return m_record->CountChanged() > 0;
    } catch (const std::exception &) {
        return true; // a box holds what is no value yet
    }
}

void TItemCardLogic::AddNew()
{
    InsertAsNew(*m_record);
}

void TItemCardLogic::Update()
{
    // Turns away 0 alone: the -1 of a missing parameter goes on to the record.
    if (m_record->id.Value() == 0)
        return;
    m_record->Update();
}

void TItemCardLogic::Delete()
{
    if (m_record->id.Value() != 0)
        m_record->Delete();
    // If Delete throws, this is not reached and the id still points to the item. Once it is 0, a
    // following Update does nothing.
    m_record->id.SetValue(0);
}
