#pragma once

#include "reportchoices.h"

#include <QGroupBox>
#include <QList>

#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;

// A filter box over a group with a drop-down list of items and a row of
// kind buttons, as the report windows choose an owner or a part: a click on
// a kind or Enter in the filter reads the list again (through `Read`) and
// selects as PickChoice says: the preferred item (the tree node the window
// was opened for, or the entry the user picked last), else the entry whose
// cipher begins with the filter, else the first; when that leaves the
// choice open, the list drops down for the user to see it.
class TItemChooser : public QWidget
{
    Q_OBJECT
public:
    TItemChooser(const QString &filterLabel, const QString &groupTitle, const QList<TItemKind> &kinds,
                 const QStringList &kindCaptions, QWidget *parent = nullptr);

    // Reads the entries of a kind for a filter; may raise.
    std::function<QList<TChoiceRow>(TItemKind kind, const QString &filter)> Read;
    // After the list was read again or another entry was picked.
    std::function<void()> OnChanged;

    // Reads the list for the current kind and filter; false when Read failed
    // (the error is handed to OnReadError).
    bool Reload();
    // What the last read selected, and whether it left the choice open.
    const TChoicePick &LastPick() const { return m_pick; }
    // The item to select whenever a read list holds it.
    void SetPreferred(TItemKind kind, int id);
    std::function<void(const std::exception &error)> OnReadError;

    TItemKind Kind() const;
    void SetKind(TItemKind kind);
    // The selected entry's id, 0 when none is selected.
    int CurrentId() const;
    QString CurrentText() const;
    // Selects the entry of this id when the list holds it.
    bool SelectId(int id);

    QLineEdit *Filter() const { return m_filter; }
    QComboBox *List() const { return m_list; }
    QButtonGroup *Kinds() const { return m_kinds; }

private:
    // A read the user asked for (a kind clicked, Enter in the filter).
    void reloadAsked();

    QList<TItemKind> m_kindList;
    QLineEdit *m_filter;
    QComboBox *m_list;
    QButtonGroup *m_kinds;
    TChoicePick m_pick;
    std::optional<TChoiceItem> m_preferred;
};
