#include "peopleslogic.h"

#include "cardcommon.h"

const QList<TPeopleColumn> &PeopleColumns()
{
    static const QList<TPeopleColumn> columns = {
        {QStringLiteral("Фамилия"), 100, QStringLiteral("f_name")},
        {QStringLiteral("Имя"), 70, QStringLiteral("l_name")},
        {QStringLiteral("Отчество"), 70, QStringLiteral("s_name")},
        {QStringLiteral("Идентификатор"), 0, QStringLiteral("logname")},
    };
    return columns;
}

const QList<TPeopleCommandInfo> &PeopleCommands()
{
    using C = TPeopleCommand;
    // The two commands that write to the table start disabled; the others are available at once.
    static const QList<TPeopleCommandInfo> commands = {
        {C::GetList, "GetList", QStringLiteral("Получить  список"), true},
        {C::AddPeople, "AddPeople", QStringLiteral("Добавить в список"), false},
        {C::UpdPeople, "UpdPeople", QStringLiteral("Изменить"), false},
        {C::RetPeople, "RetPeople", QStringLiteral("Вернуть выбранную запись"), true},
        {C::Quit, "Quit", QStringLiteral("Выход"), true},
    };
    return commands;
}

bool CanSavePerson(const QString &surname, const QString &firstName, const QString &patronymic)
{
    return !surname.isEmpty() && !firstName.isEmpty() && !patronymic.isEmpty();
}

QStringList PersonResults(const QString &surname, const QString &firstName, const QString &patronymic, int id)
{
    // "Иванов", "Иван", "Иванович" with id 7 give two results, the joined name and "7"; with id 0
    // only the name.
    QStringList results{surname + u' ' + firstName + u' ' + patronymic};
    if (id != 0)
        results.append(QString::number(id));
    return results;
}

void TPeoplesLogic::MakeRecord(const QString &connectionString)
{
    m_record = std::make_unique<TPeopleOne>(connectionString);
}

void TPeoplesLogic::Load(int id)
{
    // The id is set even when it is 0 or -1. Nothing is loaded then, and Update does nothing.
    m_record->id.SetValue(id);
    if (id > 0)
        m_record->Load();
}

void TPeoplesLogic::Add()
{
    InsertAsNew(*m_record);
}

bool TPeoplesLogic::ShowsPlaceholder()
{
    return m_record && m_record->id.Value() > 0 && m_record->f_name.Loaded()
           && IsPlaceholderPersonName(m_record->f_name.SavedValue() + m_record->l_name.SavedValue()
                                      + m_record->s_name.SavedValue());
}

void TPeoplesLogic::Update()
{
    if (m_record->id.Value() <= 0)
        return;
    if (ShowsPlaceholder())
        throw EValueRefused(QStringLiteral("«%1» означает «не подписано» и не изменяется. Новую персону "
                                           "добавляет «Добавить в список». Ничего не записано.")
                                .arg(kNoPersonSurname)
                                .toStdString());
    m_record->Update();
}
