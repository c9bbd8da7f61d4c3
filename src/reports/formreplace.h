#pragma once

#include "replaceeverywhere.h"

#include "app/rform.h"

#include <functional>

class QCheckBox;
class TFormReplacePreview;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TItemChooser;

// "Заменить везде…" and "Удалить везде…": a part replaced by another, or
// removed, in every parent that holds it, in one step. Lists every link row
// that holds the part (parent, quantity, zone, position), each ticked and
// each can be unticked; under "Заменить везде…" the new part is chosen by a
// filter on cipher or name among the kinds a parent may hold, with a
// quantity factor (each row's new quantity shown), whether zone and position
// stay, and whether quantities are added where a parent holds the new part
// already. A reason is required. "Просмотр" shows the change before anything
// is written; "Записать" writes it in one transaction or names what refuses
// it. Opened for a tree node of the part (or with none, the part then
// chosen in the window); it closes accepted once something was written.
class TFormReplace : public TRForm
{
    Q_OBJECT
public:
    explicit TFormReplace(QWidget *parent = nullptr);

    static TShowDecision ShowMode(const TResultCallback &callback);

    bool Removing() const { return m_remove; }
    TItemChooser *PartChooser() const { return m_part; }
    TItemChooser *NewPartChooser() const { return m_with; }
    QTreeWidget *Rows() const { return m_rows; }
    QLineEdit *Factor() const { return m_factor; }
    QCheckBox *KeepZoneAndPosition() const { return m_keep; }
    QCheckBox *AddToHeld() const { return m_addToHeld; }
    QLineEdit *Reason() const { return m_reason; }
    const TReplaceEverywhere &Replace() const { return m_replace; }

    // The plan of what the window shows now.
    TReplacePlan Plan() const;
    // "Просмотр": the preview, and "Записать" from it.
    void Preview();
    // "Записать": true when the change was written (the window then closes).
    bool Write();

    // Reads the rows of the part chosen, and the new part chosen.
    void ReadPart();
    void ReadNewPart();

    // Shows the preview modally; replaceable by tests, which look at it.
    static std::function<int(TFormReplacePreview &preview)> &ShowPreview();

protected:
    bool event(QEvent *event) override;

private:
    void initialise();
    void showRows();
    void showNewQuantities();
    void showError(const std::exception &error);
    TReplaceChoice choice() const;

    bool m_remove;
    TReplaceEverywhere m_replace;
    TItemChooser *m_part;
    QTreeWidget *m_rows;
    TItemChooser *m_with;
    QLineEdit *m_factor;
    QCheckBox *m_keep;
    QCheckBox *m_addToHeld;
    QLineEdit *m_reason;
    QPushButton *m_preview;
    QPushButton *m_write;
};

// The aliases: "Заменить везде…" and "Удалить везде…".
extern const QString kReplaceEverywhereAlias;
extern const QString kRemoveEverywhereAlias;
