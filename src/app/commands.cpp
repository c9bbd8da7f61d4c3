#include "commands.h"

#include "treeimages.h"

using C = TTavrelCommand;

const QList<TCommandInfo> &TavrelCommands()
{
    static const QList<TCommandInfo> commands = {
        {C::ListOfIzdelie, "ListOfIzdelie", "Список изделий", "Список изделий", 0, false},
        {C::Quit, "Quit", "Выход", "Выход", 1, true},
        {C::NewIzdelie, "NewIzdelie", "Добавить изделие", "Новое изделие", 16, false},
        {C::NewCE, "NewCE", "Добавить сборочную единицу", "Новая сборочная единица", 18, false},
        {C::NewDetail, "NewDetail", "Добавить новую деталь", "Новая деталь", 17, false},
        {C::NewStandartDetail, "NewStandartDetail", "Добавить стандартную деталь", "Новая стандартная деталь", 19,
         false},
        {C::NewMaterial, "NewMaterial", "Добавить материал", "Новый материал", 20, false},
        {C::NewShoping, "NewShoping", "Новое покупное изделие", "Новое покупное изделие", 21, false},
        {C::NewDocuments, "NewDocuments", "Новая документация", "Новая документация", 22, false},
        {C::NewProcurement, "NewProcurement", "Новая заготовка", "Новая заготовка", 5, false},
        {C::OnOffTree, "OnOffTree", "Скрыть/Показать дерево", "Скрыть/Показать дерево", 8, true},
        {C::UpdateIzdelie, "UpdateIzdelie", "Изменить изделие", "Изменить изделие", -1, false},
        {C::UpdateCE, "UpdateCE", "Изменить сборочную единицу", "Изменить сборочную единицу", -1, false},
        {C::UpdateDetail, "UpdateDetail", "Изменить деталь", "Изменить деталь", -1, false},
        {C::UpdateStandart, "UpdateStandart", "Изменить стандартную деталь", "Изменить стандартную деталь", -1, false},
        {C::UpdateMaterial, "UpdateMaterial", "Изменить материал", "Изменить материал", -1, false},
        {C::UpdateShoping, "UpdateShoping", "Изменить покупное изделие", "Изменить покупное изделие", -1, false},
        {C::UpdateDocuments, "UpdateDocuments", "Изменить документацию", "Изменить документацию", -1, false},
        {C::DeleteFromTree, "DeleteFromTree", "Удалить из дерева", "Удалить из дерева", -1, true},
        {C::ListOfList, "ListOfList", "Перечень ДСЕ", "Перечень ДСЕ", 10, false},
        {C::GetSpecification, "GetSpecification", "Спецификация", "Спецификация", -1, false},
        {C::GetEntryCount, "GetEntryCount", "Входимость ДСЕ", "Ведомость вхождений ДСЕ", 11, false},
        {C::ReportCount, "ReportCount", "Сводная ведомость ДСЕ", "Сводная ведомость ДСЕ", 12, false},
        {C::Administrator, "Administrator", "Администратор", "Администратор", 13, false},
        {C::PrintFPage, "PrintFPage", "Печать первого листа спецификации (чистого)",
         "Печать первого листа спецификации (чистого)", 23, true},
        {C::PrintPSecond, "PrintPSecond", "Печать второго листа спецификации (чистого)",
         "Печать второго листа спецификации (чистого)", 24, true},
        {C::Logon, "Logon", "Выбрать соединение", "Выбрать соединение", 25, true},
        {C::TavrelEditor, "TavrelEditor", "Путь к редактору чертежей", "Путь к редактору чертежей", -1, true},
        {C::LaunchExplorer, "LaunchExplorer", "Вызвать проводника", "Вызвать проводника", -1, true},
        {C::ACreateDSNQuick, "ACreateDSNQuick", "Создать источник данных (быстро)", "Создать источник данных (быстро)",
         -1, true},
        {C::ACreateDSN, "ACreateDSN", "Создать источник данных (Панель управления)",
         "Создать источник данных (Панель управления)", -1, true},
        {C::WhereUsed, "WhereUsed", "Где применяется", "Где применяется", -1, false},
        {C::ReplaceEverywhere, "ReplaceEverywhere", "Заменить везде…", "Заменить ДСЕ другой во всех узлах, где она применяется",
         -1, false},
        {C::RemoveEverywhere, "RemoveEverywhere", "Удалить везде…", "Удалить ДСЕ из всех узлов, где она применяется", -1,
         false},
    };
    return commands;
}

const TCommandInfo &CommandInfo(TTavrelCommand command)
{
    return TavrelCommands().at(int(command));
}

const QList<TTavrelCommand> &ToolBarCommands()
{
    static const QList<TTavrelCommand> commands = {
        C::Administrator, C::ListOfIzdelie, C::OnOffTree,    C::NewIzdelie, C::NewCE,
        C::NewDetail,     C::NewStandartDetail, C::NewMaterial, C::NewShoping, C::NewDocuments,
        C::ListOfList,    C::GetEntryCount, C::ReportCount,  C::Quit,
    };
    return commands;
}

const QList<std::optional<TTavrelCommand>> &TreeMenuCommands()
{
    static const QList<std::optional<TTavrelCommand>> commands = {
        C::GetSpecification, C::GetEntryCount, C::WhereUsed, C::ReplaceEverywhere, C::RemoveEverywhere,
        std::nullopt,        C::NewIzdelie,    C::NewCE,
        C::NewDetail,        C::NewStandartDetail, C::NewMaterial, C::NewShoping,     C::NewDocuments,
        std::nullopt,        C::UpdateIzdelie, C::UpdateCE,        C::UpdateDetail,   C::UpdateStandart,
        C::UpdateMaterial,   C::UpdateShoping, C::UpdateDocuments, std::nullopt,      C::DeleteFromTree,
    };
    return commands;
}

const QList<TTavrelCommand> &SelectionCommands()
{
    static const QList<TTavrelCommand> commands = {
        C::NewCE,          C::NewDetail,      C::NewStandartDetail, C::NewMaterial,   C::NewProcurement,
        C::UpdateIzdelie,  C::UpdateCE,       C::UpdateDetail,      C::UpdateStandart, C::UpdateMaterial,
        C::GetSpecification, C::NewShoping,   C::NewDocuments,      C::UpdateShoping, C::UpdateDocuments,
    };
    return commands;
}

std::set<TTavrelCommand> EnabledBySelection(std::optional<int> stateImage)
{
    if (!stateImage)
        return {};
    const std::set<TTavrelCommand> newInParent = {C::NewCE,      C::NewDetail,    C::NewStandartDetail,
                                                  C::NewMaterial, C::NewShoping, C::NewDocuments,
                                                  C::GetSpecification};
    switch (*stateImage) {
    case TreeImages::Documents:
        return {C::UpdateDocuments};
    case TreeImages::Detailes:
        return {C::UpdateDetail};
    case TreeImages::Standartes:
        return {C::UpdateStandart};
    case TreeImages::Materiales:
        return {C::UpdateMaterial};
    case TreeImages::Shoping:
        return {C::UpdateShoping};
    case TreeImages::CE: {
        std::set<TTavrelCommand> enabled = newInParent;
        enabled.insert(C::UpdateCE);
        return enabled;
    }
    case TreeImages::Izdelie: {
        std::set<TTavrelCommand> enabled = newInParent;
        enabled.insert(C::UpdateIzdelie);
        enabled.insert(C::NewIzdelie);
        return enabled;
    }
    default:
        return {};
    }
}

const QList<TTavrelCommand> &SessionCommands()
{
    static const QList<TTavrelCommand> commands = {C::Administrator, C::ListOfIzdelie, C::ListOfList,
                                                   C::ReportCount, C::GetEntryCount, C::WhereUsed,
                                                   C::ReplaceEverywhere, C::RemoveEverywhere};
    return commands;
}

bool IsNewInParent(TTavrelCommand command)
{
    return command >= C::NewCE && command <= C::NewDocuments;
}

bool IsChangeInParent(TTavrelCommand command)
{
    return command >= C::UpdateCE && command <= C::UpdateDocuments;
}

QString ParentCommandAlias(TTavrelCommand command)
{
    return IsNewInParent(command) || IsChangeInParent(command) ? CommandInfo(command).Hint : QString();
}
