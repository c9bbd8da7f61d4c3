#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <set>

// The commands of the main window: captions, hints, images, initial state
// and the rule that enables the tree commands for the selected node. Pure
// data and logic; the window makes its actions from it.
enum class TTavrelCommand {
    ListOfIzdelie,
    Quit,
    NewIzdelie,
    NewCE,
    NewDetail,
    NewStandartDetail,
    NewMaterial,
    NewShoping,
    NewDocuments,
    NewProcurement,
    OnOffTree,
    UpdateIzdelie,
    UpdateCE,
    UpdateDetail,
    UpdateStandart,
    UpdateMaterial,
    UpdateShoping,
    UpdateDocuments,
    DeleteFromTree,
    ListOfList,
    GetSpecification,
    GetEntryCount,
    ReportCount,
    Administrator,
    PrintFPage,
    PrintPSecond,
    Logon,
    TavrelEditor,
    LaunchExplorer,
    ACreateDSNQuick,
    ACreateDSN,
    WhereUsed,
    ReplaceEverywhere,
    RemoveEverywhere,
    FindInTree,
    ExpandAll,
    CollapseAll,
    ShowUnitsOnly,
    ShowShopingOnly,
    ExportStructure,
    ImportStructure,
    PackDrawingSet,
    History,
    Documents,
};

struct TCommandInfo
{
    TTavrelCommand Command;
    const char *Name;  // the command's name in the code ("NewCE")
    QString Caption;     // menu text
    QString Hint;        // tool tip and status text
    int Image;           // index into the action images, -1 for none
    bool InitiallyEnabled;
    QString MenuCaption; // the caption with its keyboard accelerator marked by "&"
};

// Every command, in the order above.
const QList<TCommandInfo> &TavrelCommands();
const TCommandInfo &CommandInfo(TTavrelCommand command);

// The tool bar, left to right, and the tree's context menu (nullopt: separator).
const QList<TTavrelCommand> &ToolBarCommands();
const QList<std::optional<TTavrelCommand>> &TreeMenuCommands();
// The tree's own tool bar, left to right (nullopt: separator), and which of
// its commands are toggles (the kind filter: one or none at a time).
const QList<std::optional<TTavrelCommand>> &TreeBarCommands();
bool IsKindFilter(TTavrelCommand command);

// The commands that the tree's selection switches: disabled first, then
// enabled by the selected node's state image.
const QList<TTavrelCommand> &SelectionCommands();
// Which of the selection commands are enabled for the selected node's
// state image; nothing is enabled without a selection.
std::set<TTavrelCommand> EnabledBySelection(std::optional<int> stateImage);

// The commands that need a working session and no selection: the lists,
// the reports, the administrator, and "Новое изделие" (a product has no
// parent, so the first product of an empty database needs nothing selected).
const QList<TTavrelCommand> &SessionCommands();

// Every command that EnabledCommands switches.
const QList<TTavrelCommand> &SwitchedCommands();
// Which of those are enabled: none without a working session; with one,
// the session commands and those of the selection. "Где применяется" is
// off on a product node, which enters nothing.
std::set<TTavrelCommand> EnabledCommands(bool session, std::optional<int> stateImage);

// The alias a "new in parent" or "change in parent" command opens (its
// hint); empty for the other commands.
QString ParentCommandAlias(TTavrelCommand command);
bool IsNewInParent(TTavrelCommand command);
bool IsChangeInParent(TTavrelCommand command);
