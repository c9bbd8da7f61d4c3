#pragma once

#include "rform.h"

#include "model/izd.h"

#include <QString>
#include <QStringList>

#include <functional>

class QMdiArea;
class QWidget;

// The window registry: every window class that others open enters itself at
// program start under one or more aliases (the texts of the commands that
// open it), and callers open windows by alias. Aliases are exact strings,
// leading blanks included (" Новая деталь" is the detail card, "Новая
// деталь" the link card).
//
// A window class of a later subsystem registers itself like this:
//
//     class TFCardDetail : public TRForm { ... };     // optional:
//     //  static TShowDecision ShowMode(const TResultCallback &cb);
//
//     void RegisterCardWindows()                     // called from main()
//     {
//         RegisterTavrelForm<TFCardDetail>(QStringLiteral(" Новая деталь; Изменить деталь"));
//     }
//
// and is opened with
//
//     OpenTavrelForm(QStringLiteral(" Изменить деталь"), &params, node);
//
// The window's constructor (TRForm) receives the alias (its caption), the
// parameters and the node, so they are there before its initialisation
// message is handled.

// A registry entry: how a window class is asked for its show mode and made.
struct TAliasTavrelForm
{
    QString ClassName;
    std::function<TShowDecision(const TResultCallback &callback)> ShowMode;
    // Makes the window; `owner` is its Qt parent (null: the application).
    std::function<TRForm *(QWidget *owner)> Create;
};

// Enters the class under every alias of `aliases` (separated by ";"; empty
// ones are skipped; blanks are kept, they are part of an alias). An alias
// that is registered already now names the new class.
void RegisterTavrelForm(const TAliasTavrelForm &entry, const QString &aliases);

// The same for a TRForm subclass with a constructor (QWidget *parent); its
// static ShowMode, when it declares one, hides TRForm's.
template <class Form>
void RegisterTavrelForm(const QString &aliases)
{
    RegisterTavrelForm(TAliasTavrelForm{QString::fromLatin1(Form::staticMetaObject.className()),
                                        [](const TResultCallback &callback) { return Form::ShowMode(callback); },
                                        [](QWidget *owner) -> TRForm * { return new Form(owner); }},
                       aliases);
}

// Opens the window registered under `alias` with copies of the parameters
// (null for none), a copy of the node (null for none), a callback for a
// dialog's result values and the calling window:
// - not registered: tells the user (see SetUnknownAliasNotice), false;
// - the class refuses: false;
// - smNothing: true, nothing made; smCreated: made, true;
// - smModal: shown modally and released afterwards; true when it closed
//   with OK or Yes (the callback then gets the results, if there are any);
// - smChild: shown as a child window of the main window (or as a window of
//   its own when no child-window area is set); false.
// An exception from the window's creation reaches the caller.
bool OpenTavrelForm(const QString &alias, const TFormParams *params = nullptr, const TTreeNodeValue *node = nullptr,
                    const TResultCallback &callback = {}, QWidget *caller = nullptr);

// The entry for an alias, null when none is registered.
const TAliasTavrelForm *FindTavrelForm(const QString &alias);
QStringList RegisteredAliases(); // sorted

// Where child windows go: the main window's child-window area.
void SetChildWindowArea(QMdiArea *area);
QMdiArea *ChildWindowArea();

// What the user is told when an alias has no window yet (a message box by
// default); tests put a recorder here.
using TUnknownAliasNotice = std::function<void(const QString &alias, QWidget *caller)>;
void SetUnknownAliasNotice(TUnknownAliasNotice notice);
QString UnknownAliasText(const QString &alias);

// "Показать в дереве": asks the main window to open the tree at the item's
// first place and offer the others (nothing without a main window).
void ShowItemInTree(const TIzd &item);

// Empties the registry (tests).
void ClearTavrelForms();
