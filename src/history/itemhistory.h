#pragma once

#include "model/schemanames.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TODBCConnection;

// The history of one item, read from the change journal: every change of
// the item's own row and of every link row that held it as a parent or as a
// child, one line per changed thing (a field, a quantity, a zone, a
// position, a link added or removed), newest first.

struct THistoryRow
{
    qint64 Seq = 0;   // the journal entry the line comes from
    QString Time;     // UTC, as the journal holds it (yyyy-MM-ddTHH:mm:ss.zzzZ)
    QString User;
    QString Computer;
    QString What;     // "Создано", "Изменено: Наименование", "Включено в: …", …
    QString Before;   // "Было"
    QString After;    // "Стало"
    QString Reason;   // why, where the writer said so
};

struct TItemHistory
{
    TItemKind Kind = TItemKind::Detailes;
    int Id = 0;
    bool JournalPresent = false; // false: the database was made before the journal
    QString Label;               // "cipher named" of the item, now or as it was deleted
    QList<THistoryRow> Rows;     // newest first

    // The users who made the changes, sorted.
    QStringList Users() const;
};

// A period and a user to show; an empty part takes everything.
struct THistoryFilter
{
    QDate From; // first day shown (local time)
    QDate To;   // last day shown (local time)
    QString User;

    bool Accepts(const THistoryRow &row) const;
};

// Reads the journal's entries about the item and describes them.
// EODBCError from the driver.
TItemHistory ReadItemHistory(TODBCConnection &connection, TItemKind kind, int id);

QList<THistoryRow> FilterHistory(const QList<THistoryRow> &rows, const THistoryFilter &filter);

// "Время", "Пользователь", "Компьютер", "Изменение", "Было", "Стало", "Причина".
const QStringList &HistoryColumnTitles();
// The texts of a row under those titles, the time in local time.
QStringList HistoryRowTexts(const THistoryRow &row);
// A journal time in local time, dd.MM.yyyy HH:mm:ss.
QString HistoryTimeText(const QString &utcTime);
// The rows as CSV (UTF-8 text with a header line).
QString HistoryCsv(const QList<THistoryRow> &rows);
