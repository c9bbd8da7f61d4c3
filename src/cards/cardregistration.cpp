/*
 * Binds each card and dialog class to the aliases it is opened by. The card aliases come from the
 * card descriptions and the shared constants, so the callers and the registry use the same texts.
 */
#include "cardregistration.h"

#include "faskanumber.h"
#include "fcardarticle.h"
#include "fcarditem.h"
#include "formpeoples.h"
#include "formreference.h"
#include "linkcardlogic.h"
#include "flistoflist.h"
#include "formadministrator.h"

#include "app/windowregistry.h"

void RegisterCardWindows()
{
    // An alias entered twice belongs to the class registered last, so the order of these calls
    // matters if alias lists overlap.
    RegisterTavrelForm<TFCardIzdelie>(ItemCardAliases(ItemCard(TItemKind::Izdelie)));
    RegisterTavrelForm<TFCardArticle>(LinkCardAliases());
    RegisterTavrelForm<TFCardCE>(ItemCardAliases(ItemCard(TItemKind::CE)));
    RegisterTavrelForm<TFCardDetail>(ItemCardAliases(ItemCard(TItemKind::Detailes)));
    RegisterTavrelForm<TFCardStandart>(ItemCardAliases(ItemCard(TItemKind::Standartes)));
    RegisterTavrelForm<TFCardMaterial>(ItemCardAliases(ItemCard(TItemKind::Materiales)));
    RegisterTavrelForm<TFCardSh>(ItemCardAliases(ItemCard(TItemKind::Shoping)));
    RegisterTavrelForm<TFCardDo>(ItemCardAliases(ItemCard(TItemKind::Documents)));
    RegisterTavrelForm<TFormReference>(kReferenceAlias);
    // The semicolon ends the first alias; the people list is registered under two.
    RegisterTavrelForm<TFormPeoples>(QStringLiteral("Список людей;") + kChoosePeopleAlias);
    SetQuantityDialog(AskQuantity);
    RegisterTavrelForm<TFListOfList>(QStringLiteral("Список списков"));
    RegisterTavrelForm<TFormAdministrator>(QStringLiteral("Администратор"));
}
