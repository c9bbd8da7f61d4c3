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
// a kind or Enter in the filter reads the list again (through `Read`), and
// the first entry is selected.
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
    QList<TItemKind> m_kindList;
    QLineEdit *m_filter;
    QComboBox *m_list;
    QButtonGroup *m_kinds;
};
