#pragma once

#include "kvocontrol.h"

#include "db/odbcdatetime.h"

#include <QString>

class TODBCField;

// Field descriptors of the record objects: one column of one table with its
// current value, the value last read or written, and an optional bound edit
// control. Reading a value first takes over what the bound control shows;
// setting one shows it there.
class TKVOType
{
public:
    // Column kinds; 3 (boolean), 4 (decimal text) and 5 (picture) are
    // reserved and used by no record.
    enum TKind : quint8 { kvoText = 0, kvoInteger = 1, kvoDate = 2 };

    virtual ~TKVOType() = default;
    TKVOType(const TKVOType &) = delete;
    TKVOType &operator=(const TKVOType &) = delete;

    // Set by the setter when it stores a different value; cleared by a
    // load, a successful write or a revert.
    bool Changed() const { return m_changed; }
    // Key columns are never inserted or set; they form the WHERE part.
    bool IsKey() const { return m_isKey; }
    // The value was read from or written to the database.
    bool Loaded() const { return m_loaded; }
    const QString &ColumnName() const { return m_columnName; }
    // The table the column belongs to: the descriptor takes part only in
    // that table's statements.
    const QString &TableName() const { return m_tableName; }
    quint8 Kind() const { return m_kind; }

    void SetColumn(const QString &column, const QString &table, bool isKey = false);

    // Puts the saved value back when the value was changed.
    virtual void Revert() = 0;
    // The current value (after reading the bound control) differs from the saved one.
    virtual bool IsChanged() = 0;
    // saved := current, Changed := 0, Loaded := 1.
    virtual void MarkSaved() = 0;
    // current := saved := the column's value of the current row (NULL reads
    // as empty or 0), Changed := 0, Loaded := 1.
    virtual void ReadField(const TODBCField &field) = 0;

    // The value as it stands in a VALUES list.
    virtual QString SqlValue() = 0;
    // column = value, as in SET and WHERE.
    QString SqlAssignment() { return m_columnName + QLatin1String(" = ") + SqlValue(); }

protected:
    explicit TKVOType(TKind kind, const QString &column, const QString &table, bool isKey)
        : m_isKey(isKey), m_columnName(column), m_tableName(table), m_kind(kind)
    {
    }

    bool m_changed = false;
    bool m_isKey = false;
    bool m_loaded = false;
    QString m_columnName;
    QString m_tableName;
    quint8 m_kind;
};

// The value handling shared by the three descriptor classes.
template <class T, class Control>
class TKVOValueType : public TKVOType
{
public:
    // The current value, after taking over what the bound control shows.
    T Value()
    {
        takeControlValue();
        return m_value;
    }
    void SetValue(const T &value)
    {
        if (value != m_value) {
            m_changed = true;
            m_value = value;
        }
        show();
    }
    const T &SavedValue() const { return m_saved; }
    // The value as read from or written to the database: current and saved
    // at once, nothing changed.
    void Assign(const T &value)
    {
        m_value = m_saved = value;
        m_changed = false;
        m_loaded = true;
        show();
    }

    // The control is not owned; unbind (nullptr) before it goes away.
    void Bind(Control *control)
    {
        m_control = control;
        show();
    }
    Control *BoundControl() const { return m_control; }

    void Revert() override
    {
        if (m_changed) {
            m_value = m_saved;
            m_changed = false;
        }
        show();
    }
    bool IsChanged() override
    {
        takeControlValue();
        return m_value != m_saved;
    }
    void MarkSaved() override
    {
        m_saved = m_value;
        m_changed = false;
        m_loaded = true;
    }

protected:
    using TKVOType::TKVOType;

    virtual T controlValue(const Control &control) const = 0;
    virtual void showIn(Control &control, const T &value) const = 0;

    void show()
    {
        if (m_control)
            showIn(*m_control, m_value);
    }
    void takeControlValue()
    {
        if (!m_control)
            return;
        const T shown = controlValue(*m_control);
        if (shown != m_value)
            SetValue(shown);
    }

    T m_value{};
    T m_saved{};
    Control *m_control = nullptr;
};

// A text column; its control is a single-line edit.
class TKVOString final : public TKVOValueType<QString, TKVOTextControl>
{
public:
    explicit TKVOString(const QString &column = {}, const QString &table = {}, bool isKey = false)
        : TKVOValueType(kvoText, column, table, isKey)
    {
    }
    void ReadField(const TODBCField &field) override;
    // A quoted SQL literal: no text can end it early.
    QString SqlValue() override;

protected:
    QString controlValue(const TKVOTextControl &control) const override { return control.KVOText(); }
    void showIn(TKVOTextControl &control, const QString &value) const override { control.SetKVOText(value); }
};

// A 32-bit integer column; its control is a numeric edit whose text must be
// a whole number (EConvertError otherwise).
class TKVOInteger final : public TKVOValueType<qint32, TKVOTextControl>
{
public:
    explicit TKVOInteger(const QString &column = {}, const QString &table = {}, bool isKey = false)
        : TKVOValueType(kvoInteger, column, table, isKey)
    {
    }
    void ReadField(const TODBCField &field) override;
    QString SqlValue() override;

protected:
    qint32 controlValue(const TKVOTextControl &control) const override;
    void showIn(TKVOTextControl &control, const qint32 &value) const override;
};

// A date column (days since 1899-12-30, 0 = no date, written as NULL); its
// control is a date box.
class TKVODateTime final : public TKVOValueType<TDateTime, TKVODateControl>
{
public:
    explicit TKVODateTime(const QString &column = {}, const QString &table = {}, bool isKey = false)
        : TKVOValueType(kvoDate, column, table, isKey)
    {
    }
    void ReadField(const TODBCField &field) override;
    QString SqlValue() override;

protected:
    TDateTime controlValue(const TKVODateControl &control) const override { return control.KVODate(); }
    void showIn(TKVODateControl &control, const TDateTime &value) const override { control.SetKVODate(value); }
};
