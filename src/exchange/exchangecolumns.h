#pragma once

#include "model/schemanames.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The columns of a structure table, as the export writes them and the
// import reads them: one row per link in tree order, with the level, the
// path of ciphers, the link's fields and the item's fields.
enum class TExchangeField : quint8 {
    Level,       // "Уровень": 0 for the owner, 1 for what it holds, ...
    Path,        // "Путь": the ciphers (or names, without one) from the owner down
    Kind,        // "Вид": the kind's Russian name (or its table name)
    Cipher,      // "Обозначение"
    Named,       // "Наименование"
    Num,         // "Количество": of the link
    Total,       // "Всего в изделии": the item's total in the owner
    Zone,        // "Зона"
    Position,    // "Позиция"
    Format,      // "Формат"
    Pages,       // "Листов"
    Fdate,       // "Дата выпуска": dd.MM.yyyy
    Author,      // "Разработчик": surname, first name, patronymic
    Auditor,     // "Проверил"
    Checker,     // "Н. контроль"
    Supervisor,  // "Утвердил"
    FileName,    // "Файл чертежа"
    Description, // "Примечание"
    IsClosed,    // "Закрыто": the flag kept with the row
    Reference,   // "Состав": where a unit met before has its rows
};

struct TExchangeColumn
{
    TExchangeField Field;
    QString Title;
    bool Numeric = false; // a number cell in a spreadsheet
};

// Every column, in the order of the export.
const QList<TExchangeColumn> &ExchangeColumns();
const TExchangeColumn &ExchangeColumn(TExchangeField field);
QStringList ExchangeTitles();

// The kind of a "Вид" text: the Russian name or the table name, letter
// case and blanks at the ends ignored; nullopt for any other text.
std::optional<TItemKind> KindFromExchangeText(const QString &text);

// The text a unit's later rows carry under "Состав": where its rows are.
QString ReferenceText(int sheetRow);

// The item's key: the name for standard parts and materials, which keep
// their marking there, else the cipher.
bool KeyedByName(TItemKind kind);

// A key as the matching compares it: blanks dropped, letter case ignored.
QString MatchKey(const QString &text);
