#pragma once

#include "peopleslogic.h"

#include "app/rform.h"

#include <map>

class QAction;
class QTreeWidgetItem;
class TKVOLineEdit;
class TODBCListView;

// "Список людей" / "Выбрать из списка людей": the people who sign drawings,
// a modal dialog. It hears the people notifications while it is shown (an
// extra receiver from opening to closing, however it closes) and hands the
// chosen person back as result values (0 the full name, 1 the id).
class TFormPeoples final : public TRForm
{
    Q_OBJECT
public:
    explicit TFormPeoples(QWidget *parent = nullptr);
    ~TFormPeoples() override;
    static TShowDecision ShowMode(const TResultCallback &callback);

    TPeoplesLogic &Logic() { return m_logic; }
    QAction *Action(TPeopleCommand command) const { return m_actions.at(command); }
    void Execute(TPeopleCommand command);
    // The id a row of the list carries.
    static int RowId(const QTreeWidgetItem *item);

    TODBCListView *LV;
    TKVOLineEdit *f_name;
    TKVOLineEdit *l_name;
    TKVOLineEdit *s_name;
    TKVOLineEdit *logname;

    void done(int result) override;

protected:
    bool event(QEvent *event) override;

private:
    void initialise();
    void readList();
    // A person added, changed or deleted (0x0972, 0x0973, 0x0974).
    void personChanged(quint32 number, int id);
    void appendPerson(int id);
    void fitColumns();
    void removePerson(int id);
    void namesChanged();
    void leaveReceivers();

    TPeoplesLogic m_logic;
    std::map<TPeopleCommand, QAction *> m_actions;
    // A notification stopped the running read: the list is read again.
    bool m_rereadPending = false;
};
