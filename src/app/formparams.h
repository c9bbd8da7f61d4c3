#pragma once

#include <QList>
#include <QString>

#include <optional>

// Window parameters: an ordered list of texts, each carrying an integer.
// Two forms are used: "name=value" entries read by name (id_item=, id_tree=)
// and path entries whose text is a kind table and whose integer is an id.
struct TFormParam
{
    QString Text;
    int Value = 0;

    bool operator==(const TFormParam &) const = default;
};
using TFormParams = QList<TFormParam>;

// "name=value".
TFormParam NamedParam(const QString &name, const QString &value);
TFormParam NamedParam(const QString &name, int value);

// The text after the first "=" of the first entry whose part before it is
// `name` (letter case ignored); nothing when there is no such entry.
std::optional<QString> ParamValue(const TFormParams &params, const QString &name);
// Whether the entry is a name=value entry named `name`.
bool IsNamedParam(const TFormParam &param, const QString &name);
