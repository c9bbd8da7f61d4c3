/*
 * Ties the history form classes to their aliases, which are the names the window registry knows
 * them by.
 */
#include "historyregistration.h"

#include "historyconstants.h"
#include "tfcompare.h"
#include "tfhistory.h"
#include "tfpaststructure.h"

#include "app/windowregistry.h"

void RegisterHistoryWindows()
{
    RegisterTavrelForm<TFHistory>(kHistoryAlias);
    RegisterTavrelForm<TFPastStructure>(kPastStructureAlias);
    RegisterTavrelForm<TFCompare>(kCompareAlias);
}
