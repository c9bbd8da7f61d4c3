#pragma once

#include "model/pathlist.h"

#include <QString>

#include <optional>

// Window parameters: an ordered list of texts, each carrying an integer, in
// the shape of a path list. Two forms are used: "name=value" entries read by
// name (id_item=, id_tree=) and path entries whose text is a kind table and
// whose integer is an id, so that a window can hand its parameters to a
// record as its ancestor list.
using TFormParam = TPathEntry;
using TFormParams = TPathList;

// "name=value".
TFormParam NamedParam(const QString &name, const QString &value);
TFormParam NamedParam(const QString &name, int value);

// The text after the first "=" of the first entry whose part before it is
// `name` (letter case ignored); nothing when there is no such entry.
std::optional<QString> ParamValue(const TFormParams &params, const QString &name);
// Whether the entry is a name=value entry named `name`.
bool IsNamedParam(const TFormParam &param, const QString &name);
