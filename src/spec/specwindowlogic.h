#pragma once

#include "specsections.h"

#include "model/pathlist.h"
#include "model/windowmessages.h"

#include <QString>

#include <optional>

// What the specification window decides without widgets: its commands and
// their enabling, the aliases of the link card per section, the delete
// question, and how notifications of other windows change its lists.

enum class TSpecCommand { RefreshCards, cardAddNew, cardUpdate, cardDelite, PrintPreView, GetSpecification, cardExit };

struct TSpecCommandInfo
{
    TSpecCommand Command;
    const char *Name; // "RefreshCards"
    QString Hint;     // "Перечитать спецификацию"
};
// In the order above.
const QList<TSpecCommandInfo> &SpecCommands();
const TSpecCommandInfo &SpecCommandInfo(TSpecCommand command);

// Whether a command may run: nothing but "Выход" while a list is read
// (reads let the interface process events, and a half-read list would be
// printed or changed); "Спецификация" only for the assembly unit list.
bool SpecCommandEnabled(TSpecCommand command, int activeSection, bool reading);

// The link card of a section's rows, and the delete dialog's caption.
QString SpecAddAlias(int section);
QString SpecChangeAlias(int section);
QString SpecDeleteCaption(int section);
// "Удалить " + cipher + " " + name + " ?"
QString SpecDeleteQuestion(const TSpecListRow &row);

// "Спецификация изделия " or "Спецификация сборочной единицы " + cipher,
// a blank and name.
QString SpecCaption(TItemKind ownerKind, const QString &cipher, const QString &name);

// A change to carry out on the lists.
enum class TSpecChange {
    None,
    Nothing,      // recorded, does nothing (a product was added)
    Close,        // the owner was deleted
    Reinitialise, // the owner changed: start again
    Refresh,      // the rows of one item in one section: replaced by its current rows
    Remove,       // the rows of one item in one section: removed (the item was deleted)
};
struct TSpecPending
{
    TSpecChange Change = TSpecChange::None;
    int Section = -1;
    int ItemId = 0;
    bool operator==(const TSpecPending &) const = default;
};

// The notifications of one specification window. Most only record
// themselves as the pending change, which is carried out when the
// ancestors notification (0x0432) names the owner; a deleted item leaves
// the lists at once, and a change of the owner itself (its card sends no
// ancestors notification) starts the window again at once.
class TSpecNotifications
{
public:
    void SetOwner(TItemKind kind, int id);

    // For a notification other than 0x0432: the change to carry out at once
    // (Remove for a deleted item, Reinitialise for the owner changed), or
    // nothing.
    std::optional<TSpecPending> Receive(quint32 number, TLParam lParam);
    // For 0x0432: the pending change when the path names the owner (it is
    // cleared then), else nothing (the pending one stays).
    std::optional<TSpecPending> PathChanged(const TPathList *path);
    bool NamesOwner(const TPathList *path) const;

    const TSpecPending &Pending() const { return m_pending; }

private:
    TItemKind m_ownerKind = TItemKind::CE;
    int m_ownerId = -1;
    TSpecPending m_pending;
};
