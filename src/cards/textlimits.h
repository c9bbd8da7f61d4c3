#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <stdexcept>

class TKVOCustomObject;
class TKVOString;

// A text longer than its column, refused before anything is written.
class ETextTooLong : public std::runtime_error
{
public:
    ETextTooLong(const QString &field, int limit, int length);
    QString Text() const { return QString::fromStdString(what()); }
};

// "«Примечание»: не более 255 знаков (введено 300)."
QString TextTooLongMessage(const QString &field, int limit, int length);

// The caption a card shows for a column, to name it in a message.
using TFieldCaptions = QList<QPair<QString, QString>>; // column, caption

// Checks every text field against the column sizes the catalogue reports
// for the field's table; the caption names the field in the message (the
// column name when the card has none for it). A column of unknown size is
// not limited here.
void CheckTextLengths(TKVOCustomObject &record, const TFieldCaptions &captions);
// One text against a column of a table.
void CheckTextLength(const QString &table, const QString &column, const QString &caption, const QString &text);
