#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The one-line dictionary: one text column of a table with an integer key,
// listed, extended and edited. The table and column names come from window
// parameters and are used in SQL only as the database catalogue spells them
// (matched without regard to letter case), quoted as identifiers; the
// user's text reaches the database only as a bound parameter.

struct TReferenceParams
{
    QString Table;   // TableName
    QString Field;   // FieldName: the text column
    QString IdField; // IdFieldName: the key column
    int Id = -1;     // the key to preselect
    // Adding needs all three names.
    bool Complete() const { return !Table.isEmpty() && !Field.isEmpty() && !IdField.isEmpty(); }
};

// The names checked against the catalogue, and the text column's type.
struct TReferenceTable
{
    QString Table;
    QString Field;
    QString IdField;
    int FieldType = 0; // ODBC DATA_TYPE
};

struct TReferenceRow
{
    QString Text;
    qint64 Key = 0;
};

// Character, date and time types go as text (1, 12, -1, -8, -9, -10; 9, 10,
// 11, 91, 92, 93); every other type as a number.
bool BindsAsText(int odbcType);
// The value of the box as it is bound for a column of the type; EValueRefused
// for a text that is no number where a number is wanted.
QVariant ReferenceValue(const QString &text, int odbcType);
// "name" with every inner double quote doubled.
QString QuotedIdentifier(const QString &name);

// The SQL texts over the checked names.
QString ReferenceSelect(const TReferenceTable &table);       // every row, ordered by the text
QString ReferenceSelectValue(const TReferenceTable &table);  // the rows whose text equals "?"
QString ReferenceInsert(const TReferenceTable &table);       // a row with the text "?"
QString ReferenceUpdate(const TReferenceTable &table, qint64 key); // the text of one row := "?"

// The result values of a chosen row: 0 its text, 1 its key (only when not 0).
QStringList ReferenceResults(const TReferenceRow &row);

class TReferenceLogic
{
public:
    explicit TReferenceLogic(QString connectionString);

    // Checks the names against the catalogue on a connection of its own
    // (closed afterwards) and reads the text column's type. EValueRefused
    // with a message naming what is unknown.
    void Open(const TReferenceParams &params);
    bool IsOpen() const { return m_open; }
    const TReferenceTable &Table() const { return m_table; }
    const TReferenceParams &Params() const { return m_params; }

    // Every row, ordered by the text (pooled connection).
    QList<TReferenceRow> ReadAll() const;
    // Inserts a row with the text (the key is the database's) and returns
    // the rows whose text equals it; nothing when the parameters are
    // incomplete. A text longer than the column is refused (EValueTooLarge).
    QList<TReferenceRow> Add(const QString &text) const;
    // Only rows whose key is not 0 are edited in place.
    static bool CanEdit(qint64 key) { return key != 0; }
    // Sets the text of the row with the key, read as `read`; refuses a text
    // longer than the column. ERowConflict when the row no longer holds the
    // text read (another session changed or deleted it): nothing is written.
    void Rename(qint64 key, const QString &read, const QString &text) const;

private:
    QList<TReferenceRow> read(const QString &sql, const QVariantList &values) const;
    // Runs the statement with the text bound to its marker, journalled as an
    // insert (key 0) or as the change of the row with the key, on the
    // condition that the row still holds `read` when one is given; returns
    // the value bound.
    QVariant write(const QString &sql, const QString &text, qint64 keyValue = 0,
                   const std::optional<QString> &read = std::nullopt) const;

    QString m_connectionString;
    TReferenceParams m_params;
    TReferenceTable m_table;
    bool m_open = false;
};
