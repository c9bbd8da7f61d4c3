/*
 * Handles an item together with its link to a parent: the record holds the item's fields as well
 * as quantity, zone and position. The parent can be given through SetParent before or after
 * MakeRecord, or be found by Initialise from the path. Initialise needs the record, so MakeRecord
 * comes first. Adding and updating check the quantity text before the record writes anything.
 */
#include "linkcardlogic.h"

#include "model/queryroutines.h"
#include "model/structurequeries.h"

namespace {

TLinkCardInfo linkCard(TItemKind kind, const char *newAlias, const char *changeAlias, const char *namedCaption)
{
    return {Schema::KindCode(kind), kind, QString::fromUtf8(newAlias), QString::fromUtf8(changeAlias),
            QString::fromUtf8(namedCaption)};
}

} // namespace

const QList<TLinkCardInfo> &LinkCards()
{
    using K = TItemKind;
    // Six kinds, without the product. The entries live until the program ends, which lets
    // LinkCardForAlias hand out pointers and TLinkCardLogic keep a reference.
    static const QList<TLinkCardInfo> cards = {
        linkCard(K::CE, "Новая сборочная единица", "Изменить сборочную единицу", "Наименование входящего узла"),
        linkCard(K::Detailes, "Новая деталь", "Изменить деталь", "Наименование входящего узла"),
        linkCard(K::Standartes, "Новая стандартная деталь", "Изменить стандартную деталь",
                 "Обозначение входящей стандартной детали"),
        linkCard(K::Materiales, "Новый материал", "Изменить материал", "Обозначение входящего материала"),
        linkCard(K::Documents, "Новая документация", "Изменить документацию", "Наименование входящего документа"),
        linkCard(K::Shoping, "Новое покупное изделие", "Изменить покупное изделие",
                 "Наименование входящего покупного изделия"),
    };
    return cards;
}

const TLinkCardInfo *LinkCardForAlias(const QString &alias)
{
    for (const TLinkCardInfo &card : LinkCards())
        if (card.NewAlias == alias || card.ChangeAlias == alias)
            return &card;
    // Null tells the caller that no link card has this alias; the match is exact.
    return nullptr;
}

QString LinkCardAliases()
{
    QStringList aliases;
    for (const TLinkCardInfo &card : LinkCards())
        aliases << card.NewAlias << card.ChangeAlias;
    return aliases.join(u';');
}

bool IsShortLinkKind(int kindCode)
{
    // Code 7 is short but keeps its cipher, so this set is wider than the one in CipherDisabled.
    return kindCode == 3 || kindCode == 4 || kindCode == 7;
}

bool CipherDisabled(int kindCode)
{
    return kindCode == 3 || kindCode == 4;
}

QList<TCardCommandInfo> LinkCardCommands()
{
    using C = TCardCommand;
    return CardCommands({C::AddNew, C::Update, C::Delete, C::LookPicture, C::Exit});
}

std::optional<int> ParseQuantity(const QString &text, int maximum)
{
    // Nine digits give at most 999999999, which fits an int, so toInt below cannot overflow.
    // Leading zeros count: "007" is 7, but ten characters are refused whatever their value.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    // toInt alone would also take a sign or blanks around the number, as in "+5".
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int value = text.toInt();
    if (value < 1 || value > maximum)
        return std::nullopt;
    return value;
}

QString QuantityRefusal(const QString &text, int maximum)
{
    // The typed text is filled in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("Количество должно быть целым числом от 1 до %1, без знака и дробной части; "
                          "«%2» не подходит. Ничего не записано.")
        .arg(maximum)
        .arg(text);
}

TLinkCardLogic::TLinkCardLogic(const TLinkCardInfo &card, const QString &alias)
    : m_card(card), m_changeMode(alias == card.ChangeAlias)
{
}

void TLinkCardLogic::SetParent(const TIzdNode *node)
{
    // A copy is kept, so the caller's node need not outlive the call; null clears the parent.
    m_parent = node ? std::optional<TIzdNode>(*node) : std::nullopt;
    // Without a record yet, MakeRecord passes the parent on later.
    if (m_record)
        m_record->SetParentNode(m_parent ? &*m_parent : nullptr);
}

QString TLinkCardLogic::ParentText() const
{
    return m_parent ? m_parent->Cipher + u' ' + m_parent->Named : QString();
}

void TLinkCardLogic::MakeRecord(const QString &connectionString, TDuplicateQuestion *question)
{
    // Replaces any former record, so the question and the parent have to be set on the new one.
    m_record = std::make_unique<TDependent>(connectionString, m_card.KindCode);
    m_record->SetDuplicateQuestion(question);
    m_record->SetParentNode(m_parent ? &*m_parent : nullptr);
}

void TLinkCardLogic::Initialise(const TFormParams *params, int idItem, int idTree)
{
    if (m_changeMode) {
        m_record->id.SetValue(idItem);
        m_record->SetLinkId(idTree);
    } else {
        // A new link starts with the quantity 1, the smallest that ParseQuantity accepts.
        m_record->quantity.Assign(1);
    }
    if (params)
        m_record->SetPathList(*params);
    // Falls back to the path when no parent was given. With the entries (table A, 12) and (table
    // B, 40), item 12 of A becomes the parent if A is a parent kind; a path of one entry gives
    // none.
    if (!m_parent && params && params->size() >= 2 && params->constFirst().second > 0) {
        const TPathEntry &first = params->constFirst();
        if (Schema::ParentKindOf(first.first)) {
            const TQueryTable rows = QueryRows(Sql::ItemHeader(first.first, first.second));
            TIzdNode node;
            node.Id = first.second;
            node.TableName = first.first;
            // The item is taken from row 1, not row 0. Without that row the parent is still set,
            // with empty cipher and name.
            if (rows.size() > 1) {
                node.Cipher = rows.at(1).value(1).toString();
                node.Named = rows.at(1).value(2).toString();
            }
            SetParent(&node);
        }
    }
    // Comes after the link id, the path and the parent are in place; an id of 0 or below loads
    // nothing.
    if (m_record->id.Value() > 0) {
        m_record->Load();
        TakeSignerNames(*m_record);
    }
}

TKVOInteger &TLinkCardLogic::Signer(int tag)
{
    return SignerField(*m_record, tag);
}

void TLinkCardLogic::check(const QString &quantityText)
{
    // Blanks around the number are forgiven, but the refusal quotes the text as typed.
    if (!ParseQuantity(quantityText.trimmed(), kCardQuantityMax))
        throw EValueRefused(QuantityRefusal(quantityText, kCardQuantityMax).toStdString());
}

void TLinkCardLogic::CheckNamed()
{
    // Kinds without a cipher box pass an empty caption for it.
    CheckItemNamed(m_record->cipher.Value(), m_record->named.Value(),
                   CipherDisabled(m_card.KindCode) ? QString() : QStringLiteral("Шифр чертежа"), m_card.NamedCaption);
}

std::optional<TCardQuestionText> TLinkCardLogic::DeleteQuestion()
{
    return ItemDeleteQuestionFor(m_card.Kind, *m_record);
}

QString TLinkCardLogic::SavedStatus(TCardCommand command)
{
    return ItemSavedStatus(m_card.Kind, command, m_record->cipher.Value(), m_record->named.Value());
}

bool TLinkCardLogic::HasUnsavedChanges()
{
    if (!m_record)
        return false;
    try {
        if (m_record->CountChanged() > 0)
            return true;
        // Quantity, zone and position belong to the link, so changes to them count when there is a
        // parent.
        return m_parent && (m_record->quantity.IsChanged() || m_record->zone.IsChanged() || m_record->position.IsChanged());
    } catch (const std::exception &) {
        return true; // a box holds what is no value yet
    }
}

void TLinkCardLogic::AddNew(const QString &quantityText)
{
    check(quantityText);
    InsertAsNew(*m_record);
}

void TLinkCardLogic::Update(const QString &quantityText)
{
    // Tested before the quantity, so without a stored item even a wrong quantity raises no
    // refusal. Negative ids stop here too, unlike in TItemCardLogic.
    if (m_record->id.Value() <= 0)
        return;
    check(quantityText);
    m_record->Update();
}

void TLinkCardLogic::Delete()
{
    if (m_record->id.Value() > 0)
        m_record->Delete();
    // Not reached if Delete throws, so the card then keeps its item.
    m_record->id.SetValue(0);
}
