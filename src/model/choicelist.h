#pragma once

#include "queryroutines.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

// The entries of a choice list (a combo box of a window): a text and the
// object it carries. The window layer copies them into its control.

class TChoiceData
{
public:
    virtual ~TChoiceData() = default;
};

// Carries an id.
class TId_item : public TChoiceData
{
public:
    explicit TId_item(int id = 0) : Id(id) {}
    int Id;
};

// Carries an id and a text.
class TId_itemStr : public TChoiceData
{
public:
    TId_itemStr(int id = 0, QString text = {}) : Id(id), Text(std::move(text)) {}
    int Id;
    QString Text;
};

// Carries an object owned elsewhere.
class TOBJ_item : public TChoiceData
{
public:
    explicit TOBJ_item(QObject *object = nullptr) : Object(object) {}
    QPointer<QObject> Object;
};

struct TChoiceEntry
{
    QString Text;
    std::unique_ptr<TChoiceData> Data;
};
using TChoiceList = std::vector<TChoiceEntry>;

// Appends one entry per data row of the table: the text of column
// textColumn carrying, in a TId_item, the integer of column idColumn.
void FillChoiceList(TChoiceList &list, const TQueryTable &table, int textColumn, int idColumn);
// Frees the carried objects and empties the list.
void ClearChoiceList(TChoiceList &list);
