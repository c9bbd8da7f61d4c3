#pragma once

#include <QList>
#include <QString>

// What a row of a specification is. Headings and name continuations carry
// their own mark, so that a link with quantity 0 still prints as an entry.
enum class TSpecRowKind {
    Entry,        // an item that enters the owner
    Heading,      // a section heading ("Детали")
    Continuation, // a row whose name goes on in the next row
};

// One row of an assembled specification.
class TSpecificationNode
{
public:
    QString Format;   // "Формат"
    QString Zone;     // "Зона"
    int Position = 0; // "Поз."; 0 when none
    QString Cipher;   // "Обозначение"
    QString Name;     // "Наименование"
    int Quantity = 0; // "Кол."
    QString Note;     // "Примечание"
    TSpecRowKind Kind = TSpecRowKind::Entry;

    bool operator==(const TSpecificationNode &) const = default;
};

// A row of the list: the key is the node's name as it was when the row was
// added (or split).
struct TSpecificationEntry
{
    QString Key;
    TSpecificationNode Node;
};

// An assembled specification: the owner's name and cipher, the four names
// of the title block and the rows in printing order.
class TSpecification
{
public:
    QString Name;
    QString Cipher;
    QString Author;     // after "Разраб."
    QString Auditor;    // after "Пров."
    QString Checker;    // after "Н. контр"
    QString Supervisor; // after "Утв."

    // Appends the node under its name as key; an empty name becomes " "
    // first. Returns the index of the new row.
    int AddRow(TSpecificationNode node);
    // The same at `index` (0 .. RowCount()).
    void InsertRow(int index, TSpecificationNode node);

    int RowCount() const { return int(m_rows.size()); }
    const TSpecificationEntry &Row(int index) const { return m_rows.at(index); }
    TSpecificationEntry &Row(int index) { return m_rows[index]; }
    const QList<TSpecificationEntry> &Rows() const { return m_rows; }

    // Removes the rows and clears the texts.
    void Clear();

private:
    QList<TSpecificationEntry> m_rows;
};
