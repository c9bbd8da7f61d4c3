/*
 * Holds the one table of exchange columns and the text rules that go with it. Titles and single
 * columns are taken from that table, so a change there reaches the export titles and the import's
 * field choice together. The remaining functions turn cell text into kinds and comparable keys.
 */
#include "exchangecolumns.h"

const QList<TExchangeColumn> &ExchangeColumns()
{
    using F = TExchangeField;
    // The order must be that of TExchangeField: ExchangeColumn uses the field's value as an index,
    // so Kind, the value 2, has to be the third entry.
    static const QList<TExchangeColumn> columns{
        {F::Level, QStringLiteral("Уровень"), true},
        {F::Path, QStringLiteral("Путь")},
        {F::Kind, QStringLiteral("Вид")},
        {F::Cipher, QStringLiteral("Обозначение")},
        {F::Named, QStringLiteral("Наименование")},
        {F::Num, QStringLiteral("Количество"), true},
        {F::Total, QStringLiteral("Всего в изделии"), true},
        {F::Zone, QStringLiteral("Зона")},
        {F::Position, QStringLiteral("Позиция"), true},
        {F::Format, QStringLiteral("Формат")},
        {F::Pages, QStringLiteral("Листов"), true},
        {F::Fdate, QStringLiteral("Дата выпуска")},
        {F::Author, QStringLiteral("Разработчик")},
        {F::Auditor, QStringLiteral("Проверил")},
        {F::Checker, QStringLiteral("Н. контроль")},
        {F::Supervisor, QStringLiteral("Утвердил")},
        {F::FileName, QStringLiteral("Файл чертежа")},
        {F::Description, QStringLiteral("Примечание")},
        {F::IsClosed, QStringLiteral("Закрыто"), true},
        {F::Reference, QStringLiteral("Состав")},
    };
    return columns;
}

const TExchangeColumn &ExchangeColumn(TExchangeField field)
{
    return ExchangeColumns()[qsizetype(field)];
}

QStringList ExchangeTitles()
{
    QStringList titles;
    for (const TExchangeColumn &column : ExchangeColumns())
        titles.append(column.Title);
    return titles;
}

// Both names of a kind are compared case-folded; an empty cell matches no non-empty name and so
// yields nullopt.
std::optional<TItemKind> KindFromExchangeText(const QString &text)
{
    const QString key = text.trimmed().toCaseFolded();
    for (TItemKind kind : Schema::AllKinds())
        if (key == Schema::RussianName(kind).toCaseFolded() || key == Schema::TableName(kind).toCaseFolded())
            return kind;
    return std::nullopt;
}

QString ReferenceText(int sheetRow)
{
    return QStringLiteral("см. строку %1").arg(sheetRow);
}

bool KeyedByName(TItemKind kind)
{
    return kind == TItemKind::Standartes || kind == TItemKind::Materiales;
}

// Blanks inside the text go too: "АБ 01. 02" and "аб01.02" both give "аб01.02".
QString MatchKey(const QString &text)
{
    QString key;
    key.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace())
            key += c;
    return key.toCaseFolded();
}
