/*
 * Compares texts with the sizes of their database columns. CheckTextLengths walks a record and
 * hands its text fields to CheckTextLength, which looks the column up in the catalogue. The first
 * text over its limit throws ETextTooLong with a ready message, so the fields after it are not
 * looked at.
 */
#include "textlimits.h"

#include "cataloguecolumns.h"

#include "model/kvocustomobject.h"

QString TextTooLongMessage(const QString &field, int limit, int length)
{
    return QStringLiteral("Поле «%1» длиннее допустимого: не более %2 знаков (введено %3). Ничего не записано.")
        .arg(field.trimmed())
        .arg(limit)
        .arg(length);
}

ETextTooLong::ETextTooLong(const QString &field, int limit, int length)
    : std::runtime_error(TextTooLongMessage(field, limit, length).toStdString())
{
}

namespace {

QString captionOf(const TFieldCaptions &captions, const QString &column)
{
    for (const auto &[name, caption] : captions)
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return caption;
    return column;
}

} // namespace

void CheckTextLength(const QString &table, const QString &column, const QString &caption, const QString &text)
{
    const std::optional<TCatalogueColumn> info = FindCatalogueColumn(SchemaTableColumns(table), column);
    // A size of 255 lets 255 UTF-16 units pass and throws at 256; an unknown column or a size of 0
    // sets no limit.
    if (info && info->Size > 0 && text.size() > info->Size)
        throw ETextTooLong(caption, info->Size, int(text.size()));
}

void CheckTextLengths(TKVOCustomObject &record, const TFieldCaptions &captions)
{
    for (TKVOType *field : record.Fields()) {
        if (field->Kind() != TKVOType::kvoText)
            continue;
        // The Kind test above is what this unchecked cast relies on.
        auto *text = static_cast<TKVOString *>(field);
        CheckTextLength(field->TableName(), field->ColumnName(), captionOf(captions, field->ColumnName()),
                        text->Value());
    }
}
