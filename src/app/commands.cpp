/*
 * Holds the command table and the lists and rules that decide which commands are shown and
 * enabled. The table is indexed by the enum's value, so captions, hints and images are found
 * through CommandInfo without a search. Enabling starts from the selected node's state image,
 * which gives a set of commands; the session's commands are then added and one exception is taken
 * out. The lists are built on first use and returned by reference, so callers share the same
 * unchanging data. Several rules rest on the order of the enum, which has to stay in step with the
 * table.
 */
#include "commands.h"

#include "treeimages.h"

using C = TTavrelCommand;

namespace {

// A command whose menu caption marks its accelerator with "&"; the plain
// caption is the same text without it.
TCommandInfo command(C id, const char *name, const QString &menuCaption, const QString &hint, int image,
                     bool initiallyEnabled)
{
    // Every "&" is removed, so a caption can't show a literal ampersand. "Добавить сборо&чную
    // единицу" stays whole as the menu caption and becomes "Добавить сборочную единицу" as the
    // plain one.
    QString caption = menuCaption;
    caption.remove(u'&');
    // An empty hint falls back to the plain caption, so tool tips have text even where the table
    // gives {}. The values follow the field order of TCommandInfo, with the marked caption last.
    return {id, name, caption, hint.isEmpty() ? caption : hint, image, initiallyEnabled, menuCaption};
}

} // namespace

// Accelerators are unique within each menu that shows the command: the
// tree's context menu, "Сервис" with its submenu, and "Сеанс".
const QList<TCommandInfo> &TavrelCommands()
{
    // The rows have to stand in the same order as the enum's members, because CommandInfo takes
    // the enum value as the row number. A command added in the middle of one must be added at the
    // same place in the other, or every later command gets its neighbour's caption and image.
    static const QList<TCommandInfo> commands = {
        command(C::ListOfIzdelie, "ListOfIzdelie", "Список изделий", {}, 0, false),
        command(C::Quit, "Quit", "Выход", {}, 1, true),
        command(C::NewIzdelie, "NewIzdelie", "Добавить &изделие", "Новое изделие", 16, false),
        command(C::NewCE, "NewCE", "Добавить сборо&чную единицу", "Новая сборочная единица", 18, false),
        command(C::NewDetail, "NewDetail", "Добавить &новую деталь", "Новая деталь", 17, false),
        command(C::NewStandartDetail, "NewStandartDetail", "Добавить с&тандартную деталь", "Новая стандартная деталь",
                19, false),
        command(C::NewMaterial, "NewMaterial", "Добавить &материал", "Новый материал", 20, false),
        command(C::NewShoping, "NewShoping", "Новое &покупное изделие", {}, 21, false),
        command(C::NewDocuments, "NewDocuments", "Новая документа&ция", {}, 22, false),
        command(C::NewProcurement, "NewProcurement", "Новая заготовка", {}, 5, false),
        command(C::OnOffTree, "OnOffTree", "Скрыть/Показать дерево", {}, 8, true),
        command(C::UpdateIzdelie, "UpdateIzdelie", "И&зменить изделие", {}, -1, false),
        command(C::UpdateCE, "UpdateCE", "Изменить с&борочную единицу", {}, -1, false),
        command(C::UpdateDetail, "UpdateDetail", "Изменить дета&ль", {}, -1, false),
        command(C::UpdateStandart, "UpdateStandart", "Изменить ст&андартную деталь", {}, -1, false),
        command(C::UpdateMaterial, "UpdateMaterial", "Изменить мате&риал", {}, -1, false),
        command(C::UpdateShoping, "UpdateShoping", "Изменить п&окупное изделие", {}, -1, false),
        command(C::UpdateDocuments, "UpdateDocuments", "Изменить до&кументацию", {}, -1, false),
        command(C::DeleteFromTree, "DeleteFromTree", "&Удалить из дерева", {}, -1, true),
        command(C::ListOfList, "ListOfList", "Перечень ДСЕ", {}, 10, false),
        command(C::GetSpecification, "GetSpecification", "&Спецификация", {}, -1, false),
        command(C::GetEntryCount, "GetEntryCount", "&Входимость ДСЕ", "Ведомость вхождений ДСЕ", 11, false),
        command(C::ReportCount, "ReportCount", "Сводная ведомость ДСЕ", {}, 12, false),
        command(C::Administrator, "Administrator", "Администратор", {}, 13, false),
        command(C::PrintFPage, "PrintFPage", "&Печать первого листа спецификации (чистого)", {}, 23, true),
        command(C::PrintPSecond, "PrintPSecond", "Печать &второго листа спецификации (чистого)", {}, 24, true),
        command(C::Logon, "Logon", "&Выбрать соединение", {}, 25, true),
        command(C::TavrelEditor, "TavrelEditor", "Путь к &редактору чертежей", {}, -1, true),
        // The desktop's words for what the Windows shell called "Проводник".
        command(C::LaunchExplorer, "LaunchExplorer", "&Открыть папку", {}, -1, true),
        command(C::ACreateDSNQuick, "ACreateDSNQuick", "Создать источник данных (&быстро)", {}, -1, true),
        command(C::ACreateDSN, "ACreateDSN", "Создать источник данных (&Источники данных ODBC)", {}, -1, true),
        command(C::WhereUsed, "WhereUsed", "&Где применяется", {}, -1, false),
        command(C::ReplaceEverywhere, "ReplaceEverywhere", "Заменить в&езде…",
                "Заменить ДСЕ другой во всех узлах, где она применяется", -1, false),
        command(C::RemoveEverywhere, "RemoveEverywhere", "Удалить вез&де…", "Удалить ДСЕ из всех узлов, где она применяется",
                -1, false),
        command(C::FindInTree, "FindInTree", "На&йти в дереве…", "Найти в дереве по шифру или наименованию (Ctrl+F)", -1,
                false),
        command(C::ExpandAll, "ExpandAll", "Раскр&ыть всё", "Раскрыть всё ниже выбранного узла (*)", -1, false),
        command(C::CollapseAll, "CollapseAll", "Свернуть вс&ё", "Свернуть всё ниже выбранного узла, без него — всё дерево",
                -1, false),
        command(C::ShowUnitsOnly, "ShowUnitsOnly", "Только сборочные единицы", "Показывать только сборочные единицы", -1,
                false),
        command(C::ShowShopingOnly, "ShowShopingOnly", "Только покупные изделия",
                "Показывать только покупные изделия и узлы, в которые они входят", -1, false),
        command(C::ExportStructure, "ExportStructure", "&Экспорт структуры…", "Выгрузить состав узла в CSV или XLSX", -1,
                false),
        command(C::ImportStructure, "ImportStructure", "&Импорт структуры…", "Загрузить состав из CSV или XLSX", -1,
                false),
        command(C::PackDrawingSet, "PackDrawingSet", "Собрат&ь комплект…",
                "Чертежи состава, спецификация и сводная ведомость в одном архиве ZIP", -1, false),
        command(C::History, "History", "Истори&я изменений", "Кто, когда и что менял в ДСЕ и её связях", -1, false),
        command(C::Documents, "Documents", "&Документы…",
                "Открыть шаблон или документ: просмотр, печать, PDF, сохранение документа", -1, true),
    };
    return commands;
}

const TCommandInfo &CommandInfo(TTavrelCommand command)
{
    // NewCE is the fourth member, value 3, and so reads row 3 of the table. The reference stays
    // good for the rest of the program's run, as the list behind it is static and const.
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
    // The nullopt entries split the menu into reports and structure work, adding, changing,
    // deleting, and finding or opening. A command moved into this menu needs an accelerator letter
    // that no other entry here uses.
    static const QList<std::optional<TTavrelCommand>> commands = {
        C::GetSpecification, C::GetEntryCount, C::WhereUsed, C::ReplaceEverywhere, C::RemoveEverywhere,
        C::ExportStructure,  C::PackDrawingSet, C::History,
        std::nullopt,        C::NewIzdelie,    C::NewCE,
        C::NewDetail,        C::NewStandartDetail, C::NewMaterial, C::NewShoping,     C::NewDocuments,
        std::nullopt,        C::UpdateIzdelie, C::UpdateCE,        C::UpdateDetail,   C::UpdateStandart,
        C::UpdateMaterial,   C::UpdateShoping, C::UpdateDocuments, std::nullopt,      C::DeleteFromTree,
        std::nullopt,        C::FindInTree,    C::ExpandAll,       C::CollapseAll,
    };
    return commands;
}

const QList<std::optional<TTavrelCommand>> &TreeBarCommands()
{
    static const QList<std::optional<TTavrelCommand>> commands = {
        C::FindInTree, C::ExpandAll, C::CollapseAll, std::nullopt, C::ShowUnitsOnly, C::ShowShopingOnly,
    };
    return commands;
}

bool IsKindFilter(TTavrelCommand command)
{
    // These two also stand in TreeBarCommands; the other commands of that bar are not toggles. A
    // further kind filter has to be added both there and here.
    return command == C::ShowUnitsOnly || command == C::ShowShopingOnly;
}

const QList<TTavrelCommand> &SelectionCommands()
{
    // Whatever EnabledBySelection can return has to be in this list as well. SwitchedCommands is
    // built from it, and a command missing here would not be among those the window is told to
    // switch.
    static const QList<TTavrelCommand> commands = {
        C::NewCE,          C::NewDetail,      C::NewStandartDetail, C::NewMaterial,   C::NewProcurement,
        C::UpdateIzdelie,  C::UpdateCE,       C::UpdateDetail,      C::UpdateStandart, C::UpdateMaterial,
        C::GetSpecification, C::NewShoping,   C::NewDocuments,      C::UpdateShoping, C::UpdateDocuments,
        C::ExpandAll,
        C::ExportStructure, C::PackDrawingSet,
    };
    return commands;
}

std::set<TTavrelCommand> EnabledBySelection(std::optional<int> stateImage)
{
    // No selection is kept apart from an image number, since 0 could be a valid image.
    if (!stateImage)
        return {};
    // What a node that can hold children allows: adding below it, and work on its whole structure.
    // Just products and assembly units get this set; the other kinds get their own change command
    // alone.
    const std::set<TTavrelCommand> newInParent = {C::NewCE,      C::NewDetail,    C::NewStandartDetail,
                                                  C::NewMaterial, C::NewShoping, C::NewDocuments,
                                                  C::GetSpecification, C::ExpandAll,
                                                  C::ExportStructure, C::PackDrawingSet};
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
        // The shared set is copied and the change command that fits the node's kind is added, so
        // an assembly unit ends up with ten commands plus UpdateCE.
        std::set<TTavrelCommand> enabled = newInParent;
        enabled.insert(C::UpdateCE);
        return enabled;
    }
    case TreeImages::Izdelie: {
        std::set<TTavrelCommand> enabled = newInParent;
        enabled.insert(C::UpdateIzdelie);
        return enabled;
    }
    // An image that stands for none of the known kinds enables nothing, the same as no selection.
    default:
        return {};
    }
}

const QList<TTavrelCommand> &SessionCommands()
{
    // None of these is in SelectionCommands, so the joined list in SwitchedCommands has no
    // duplicates. A command that needs both a session and a certain node belongs in the other
    // list.
    static const QList<TTavrelCommand> commands = {C::Administrator, C::ListOfIzdelie,     C::ListOfList,
                                                   C::ReportCount,   C::GetEntryCount,     C::WhereUsed,
                                                   C::NewIzdelie,    C::ReplaceEverywhere, C::RemoveEverywhere,
                                                   C::FindInTree,    C::CollapseAll,       C::ShowUnitsOnly,
                                                   C::ShowShopingOnly, C::ImportStructure, C::History};
    return commands;
}

const QList<TTavrelCommand> &SwitchedCommands()
{
    // Commands outside both lists, such as Quit, Logon or OnOffTree, are not governed by session
    // or selection.
    static const QList<TTavrelCommand> commands = SessionCommands() + SelectionCommands();
    return commands;
}

std::set<TTavrelCommand> EnabledCommands(bool session, std::optional<int> stateImage)
{
    // Without a session even a node that is still selected enables nothing, so this test comes
    // before the state image is looked at.
    if (!session)
        return {};
    std::set<TTavrelCommand> enabled = EnabledBySelection(stateImage);
    // Both iterators come from the same static list because SessionCommands returns a reference.
    // If it returned a copy, they would belong to two different lists and the range would be
    // invalid.
    enabled.insert(SessionCommands().cbegin(), SessionCommands().cend());
    // This has to follow the insert above, which puts WhereUsed in. An empty stateImage never
    // equals a number, so without a selection the command stays on. A product node ends with 11
    // selection commands plus 15 session commands less this one, 25 in all.
    if (stateImage == TreeImages::Izdelie)
        enabled.erase(C::WhereUsed);
    return enabled;
}

bool IsNewInParent(TTavrelCommand command)
{
    // A range test on the enum's order: it takes in the six members from NewCE to NewDocuments.
    // NewIzdelie just before and NewProcurement just after are left out, so a member put between
    // the two ends becomes a "new in parent" command without further change.
    return command >= C::NewCE && command <= C::NewDocuments;
}

bool IsChangeInParent(TTavrelCommand command)
{
    // The same kind of range, with UpdateIzdelie just below it and DeleteFromTree just above it
    // left out.
    return command >= C::UpdateCE && command <= C::UpdateDocuments;
}

QString ParentCommandAlias(TTavrelCommand command)
{
    // The hint doubles as a lookup key, so rewording it in the table also changes the alias. NewCE
    // gives "Новая сборочная единица"; UpdateCE has no hint of its own and gives its plain
    // caption, "Изменить сборочную единицу".
    return IsNewInParent(command) || IsChangeInParent(command) ? CommandInfo(command).Hint : QString();
}
