#pragma once

#include "db/odbcdatetime.h"

#include <QString>

// The edit controls a record's fields are bound to. Windows implement these
// for their line edits, spin boxes and date boxes; the record objects never
// see a widget.

// A single-line edit or a numeric (spin) edit: its text.
class TKVOTextControl
{
public:
    virtual ~TKVOTextControl() = default;
    virtual QString KVOText() const = 0;
    virtual void SetKVOText(const QString &text) = 0;
};

// A date box: its date value (0 when it shows no date).
class TKVODateControl
{
public:
    virtual ~TKVODateControl() = default;
    virtual TDateTime KVODate() const = 0;
    virtual void SetKVODate(TDateTime date) = 0;
};
