/*
 * Packs an item into versioned binary MIME data and unpacks it again; both functions must stream
 * the same fields in the same order.
 */
#include "itemdrag.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace {

constexpr quint32 kVersion = 1;

} // namespace

QMimeData *MakeItemDrag(const TIzd &item)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Changing the fields or their order calls for a new kVersion, by which DraggedItem rejects
    // the other layout.
    out << kVersion << qint32(item.Id) << qint32(item.Author) << item.Cipher << item.Named << item.TableName
        << item.Format << item.FileName << item.Description;
    auto *data = new QMimeData;
    data->setData(kItemDragMimeType, bytes);
    data->setText(item.Cipher + u' ' + item.Named);
    return data;
}

std::optional<TIzd> DraggedItem(const QMimeData *data)
{
    if (!data || !data->hasFormat(kItemDragMimeType))
        return std::nullopt;
    QDataStream in(data->data(kItemDragMimeType));
    quint32 version = 0;
    qint32 id = 0;
    qint32 author = 0;
    TIzd item;
    in >> version >> id >> author >> item.Cipher >> item.Named >> item.TableName >> item.Format >> item.FileName
        >> item.Description;
    // A truncated stream shows up only in the status, so nothing read counts before this check.
    if (version != kVersion || in.status() != QDataStream::Ok || id <= 0)
        return std::nullopt;
    item.Id = id;
    item.Author = author;
    return item;
}
