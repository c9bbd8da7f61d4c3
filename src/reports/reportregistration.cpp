/*
 * Registers the report window classes under their aliases; the replace window takes two, joined by
 * a semicolon, one for replacing and one for removing.
 */
#include "reportregistration.h"

#include "formreplace.h"
#include "tfentrycount.h"
#include "tfsearchdse.h"
#include "tfwhereused.h"

#include "app/windowregistry.h"

void RegisterReportWindows()
{
    RegisterTavrelForm<TFEntryCount>(QStringLiteral("Количество вхождений"));
    RegisterTavrelForm<TFSearchDSE>(QStringLiteral("Сводная ведомость"));
    RegisterTavrelForm<TFWhereUsed>(QStringLiteral("Где применяется"));
    RegisterTavrelForm<TFormReplace>(kReplaceEverywhereAlias + u';' + kRemoveEverywhereAlias);
}
