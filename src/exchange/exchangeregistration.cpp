/*
 * Registers the three exchange forms by alias, the same string that serves as the default title of
 * the form.
 */
#include "exchangeregistration.h"

#include "formdrawingset.h"
#include "formexportstructure.h"
#include "formimportstructure.h"

#include "app/windowregistry.h"

void RegisterExchangeWindows()
{
    RegisterTavrelForm<TFormExportStructure>(kExportStructureAlias);
    RegisterTavrelForm<TFormImportStructure>(kImportStructureAlias);
    RegisterTavrelForm<TFormDrawingSet>(kDrawingSetAlias);
}
