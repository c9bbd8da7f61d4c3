#include "exchangeregistration.h"

#include "formexportstructure.h"
#include "formimportstructure.h"

#include "app/windowregistry.h"

void RegisterExchangeWindows()
{
    RegisterTavrelForm<TFormExportStructure>(kExportStructureAlias);
    RegisterTavrelForm<TFormImportStructure>(kImportStructureAlias);
}
