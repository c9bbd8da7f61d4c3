#pragma once

#include "model/kvocontrol.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>

// The edit controls of the cards and dictionaries, bound to the fields of
// their record objects.

// A single-line edit: its text as typed.
class TKVOLineEdit : public QLineEdit, public TKVOTextControl
{
    Q_OBJECT
public:
    explicit TKVOLineEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}
    QString KVOText() const override { return text(); }
    void SetKVOText(const QString &value) override;
};

// A box for a whole number that may also be left empty (a position): the
// empty box stands for 0, and 0 shows as an empty box.
class TKVONumberEdit : public QLineEdit, public TKVOTextControl
{
    Q_OBJECT
public:
    // Only the digits 0 to 9 can be typed; at most `maxDigits` of them.
    explicit TKVONumberEdit(int maxDigits, QWidget *parent = nullptr);
    QString KVOText() const override;
    void SetKVOText(const QString &value) override;
};

// A whole number in a range (pages, quantities). Its text is what the box
// shows, so that an emptied box reads as empty and is refused, not taken
// for the last value.
class TKVOSpinBox : public QSpinBox, public TKVOTextControl
{
    Q_OBJECT
public:
    TKVOSpinBox(int minimum, int maximum, QWidget *parent = nullptr);
    QString KVOText() const override { return cleanText(); }
    void SetKVOText(const QString &value) override;
};

// A date box with its calendar pop-up; the empty date (0) shows as an empty box.
class TKVODateEdit : public QDateEdit, public TKVODateControl
{
    Q_OBJECT
public:
    explicit TKVODateEdit(QWidget *parent = nullptr);
    TDateTime KVODate() const override;
    void SetKVODate(TDateTime value) override;
    bool IsEmptyDate() const { return date() == minimumDate(); }
};
