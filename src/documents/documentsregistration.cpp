/*
 * Registers the TFDocuments form under kDocumentsAlias through RegisterTavrelForm.
 */
#include "documentsregistration.h"

#include "tfdocuments.h"

#include "app/windowregistry.h"

void RegisterDocumentWindows()
{
    RegisterTavrelForm<TFDocuments>(kDocumentsAlias);
}
