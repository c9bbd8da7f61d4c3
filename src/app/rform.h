#pragma once

#include "formparams.h"

#include "model/treenodevalue.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QMdiSubWindow;

// How the registry shows a window class (asked before any window exists).
enum TShowMode : int {
    smModal = 1,   // modal dialog; the registry releases it when it closes
    smChild = 2,   // child window of the main window (the default)
    smNothing = 3, // nothing to create
    smCreated = 4, // created, then left alone
};

// A dialog hands its result values (index 0, 1, ...) to its caller.
using TResultCallback = std::function<void(const QStringList &results)>;

// What a window class answers when asked how it is shown: whether it may be
// opened at all, and its show mode.
struct TShowDecision
{
    bool Allowed = true;
    TShowMode Mode = smChild;
};

// Result codes of a modal window besides QDialog::Accepted (OK) and Rejected.
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
// OK or Yes.
inline bool IsAcceptedResult(int result)
{
    return result == QDialog::Accepted || result == mrYes;
}

// Base of every window that the window registry opens. On creation it takes
// the alias, the window parameters and the tree node that the registry has
// put aside for it (a window made directly gets none of them); its caption
// is the alias. The node is the window's own copy (item data and path), so
// that it stays whole whatever becomes of the tree. It keeps the result values a dialog hands back and a copy of
// a list for its own use.
class TRForm : public QDialog
{
    Q_OBJECT
public:
    explicit TRForm(QWidget *parent = nullptr);
    ~TRForm() override;

    // The default answer of a window class: may open, as a child window.
    static TShowDecision ShowMode(const TResultCallback &callback);

    const QString &Alias() const { return m_alias; }
    // The parameters given at opening; null when none were given.
    const TFormParams *Params() const { return m_params ? &*m_params : nullptr; }
    // The tree node given at opening, as a value of the window's own; none
    // when none was given.
    const std::optional<TTreeNodeValue> &NodeValue() const { return m_node; }

    // The value of the entry `name` as an integer; -1 without such an entry,
    // without parameters, or when the value is not a whole number.
    int IntParam(const QString &name) const;
    // The value of the entry `name`; empty without one.
    QString StrParam(const QString &name) const;

    // Stores `text` at `index`, filling missing earlier entries with empty texts.
    void SetResult(int index, const QString &text);
    int ResultCount() const { return m_results ? int(m_results->size()) : 0; }
    // Null when no result was set.
    const QStringList *Results() const { return m_results ? &*m_results : nullptr; }

    void CopyToResultCopy(const QStringList &list) { m_resultCopy = list; }
    const QStringList *ResultCopy() const { return m_resultCopy ? &*m_resultCopy : nullptr; }

    // Asked when the window is about to close: false keeps it open. A
    // background worker takes it over while it runs (TSuperThread).
    std::function<bool()> OnCloseQuery;

    // Closes the window wherever it is shown: its child-window frame when it
    // is a child of the main window, the window itself otherwise.
    Q_INVOKABLE void CloseWindow();
    // The child-window frame, null for a window of its own.
    QMdiSubWindow *SubWindow() const;

    // Retitles the entries of a child-window frame's system menu and adds
    // "next window".
    static void LocalizeSystemMenu(QMdiSubWindow *subWindow);

    // Set by the registry before it creates a window of a class.
    static void SetPending(const QString &alias, const TFormParams *params, const TTreeNodeValue *node);

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_alias;
    std::optional<TFormParams> m_params;
    std::optional<TTreeNodeValue> m_node;
    std::optional<QStringList> m_results;
    std::optional<QStringList> m_resultCopy;
    bool m_closing = false;
};
