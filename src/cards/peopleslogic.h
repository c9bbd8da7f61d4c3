#pragma once

#include "model/peoples.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The people list: the table Peoples shown, extended and changed, one
// person handed back. What it decides lives here; TFormPeoples shows it.

struct TPeopleColumn
{
    QString Caption;
    int Width; // pixels; 0: what is left
    QString Column;
};
// "Фамилия" 100 f_name, "Имя" 70 l_name, "Отчество" 70 s_name, "Идентификатор" logname.
const QList<TPeopleColumn> &PeopleColumns();

enum class TPeopleCommand { GetList, AddPeople, UpdPeople, RetPeople, Quit };
struct TPeopleCommandInfo
{
    TPeopleCommand Command;
    const char *Name;
    QString Hint;
    bool InitiallyEnabled;
};
// In the order of the list's context menu (a separator before "Выход").
const QList<TPeopleCommandInfo> &PeopleCommands();

// "Добавить в список" and "Изменить" need a surname, a first name and a patronymic.
bool CanSavePerson(const QString &surname, const QString &firstName, const QString &patronymic);
// The result values of a chosen row: 0 the three names joined by single
// blanks, 1 the id (only when it is not 0).
QStringList PersonResults(const QString &surname, const QString &firstName, const QString &patronymic, int id);

class TPeoplesLogic
{
public:
    // The person record on the connection string; the window binds its boxes next.
    void MakeRecord(const QString &connectionString);
    TPeopleOne &Record() { return *m_record; }
    bool HasRecord() const { return m_record != nullptr; }
    // The person to show: id := `id` (-1 when missing), loaded when above 0.
    void Load(int id);
    // "Добавить в список": id := 0 and insert (0x0972 follows).
    void Add();
    // "Изменить": with an id above 0 (0x0973 follows). The placeholder
    // "nobody" is refused (EValueRefused): changing it would sign every
    // item whose signer was left empty.
    void Update();
    // The person shown is the placeholder "—".
    bool ShowsPlaceholder();

private:
    std::unique_ptr<TPeopleOne> m_record;
};
