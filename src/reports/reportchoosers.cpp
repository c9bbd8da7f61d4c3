/*
 * Creates the two ready-made choosers with their Russian captions. Captions are matched to kinds
 * by position, so a change in the order of either kind list must be repeated in the captions here.
 */
#include "reportchooserfactory_p.h"

#include "entrycount.h"

TItemChooser *NewOwnerChooser()
{
    return new TItemChooser(QStringLiteral("Наименование или шифр"), QStringLiteral("Шифр СЕ или изделия"),
                            Schema::ParentKinds(), {QStringLiteral("Изделие"), QStringLiteral("Сборочная единица")});
}

TItemChooser *NewPartChooser()
{
    return new TItemChooser(QStringLiteral("Наименование или шифр ДСЕ"), QStringLiteral("Шифр ДСЕ"),
                            EntryCountPartKinds(),
                            {QStringLiteral("СЕ"), QStringLiteral("Деталь"), QStringLiteral("Ст. дет"),
                             QStringLiteral("Материал")});
}
