#pragma once

#include "referencelogic.h"

#include "app/rform.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Справочник однострочный": the values of one text column of a table,
// always a modal dialog. The user picks a value ("Выбрать", result values
// 0 the text and 1 the key), adds one ("Новое значение") or edits one in
// place.
class TFormReference final : public TRForm
{
    Q_OBJECT
public:
    explicit TFormReference(QWidget *parent = nullptr);
    static TShowDecision ShowMode(const TResultCallback &callback);

    TReferenceLogic &Logic() { return m_logic; }
    // The key of a row of the list.
    static qint64 RowKey(const QTreeWidgetItem *item);

    QTreeWidget *LV;
    QLineEdit *EdNew;
    QPushButton *AddValue;
    QPushButton *ChooseButton;
    QPushButton *CancelButton;

    void AddNewValue();
    // "Выбрать" (closes with OK) and the double click (stays open).
    void Choose(bool close);

protected:
    bool event(QEvent *event) override;

private:
    void initialise();
    QTreeWidgetItem *appendRow(const TReferenceRow &row);
    QTreeWidgetItem *rowWithKey(qint64 key) const;
    void edited(QTreeWidgetItem *item);

    TReferenceLogic m_logic;
    bool m_filling = false;
};
