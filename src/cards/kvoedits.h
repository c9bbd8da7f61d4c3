#pragma once

#include "model/kvocontrol.h"

#include <QDate>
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

// What a date box's text says: no date (an empty box), a date, or neither.
struct TTypedDate
{
    bool Valid = true;
    QDate Date; // null: no date
};
// "31.12.2026", "1.2.2026", "31.12.26" (20yy) and "31122026" are dates;
// blanks around are ignored; an empty text is no date; anything else
// (31.02.2026, a year before 1900) is not valid.
TTypedDate ReadTypedDate(const QString &text);
// The text a date box shows for a date: "31.12.2026"; empty for no date.
QString DateBoxText(const QDate &date);

class QCalendarWidget;

// A date box: the date is typed as dd.MM.yyyy or picked from a calendar
// that opens below the box at the box's date, or at today for an empty
// box. The empty box is the empty date (0). Leaving the box writes a typed
// date in full; a text that is no date stays as typed (shown in red) and
// is refused before anything is written.
class TKVODateEdit : public QLineEdit, public TKVODateControl
{
    Q_OBJECT
public:
    explicit TKVODateEdit(QWidget *parent = nullptr);
    // The date shown; null for an empty box or a text that is no date.
    QDate date() const;
    void setDate(const QDate &date);
    bool IsEmptyDate() const { return text().trimmed().isEmpty(); }
    bool IsValidDate() const { return ReadTypedDate(text()).Valid; }
    // Opens the calendar; it closes when a date is picked (or on a click elsewhere).
    void ShowCalendar();
    QCalendarWidget *Calendar() const { return m_calendar; }

    TDateTime KVODate() const override;
    void SetKVODate(TDateTime value) override;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void finishTyping();
    void markValidity();

    QCalendarWidget *m_calendar = nullptr;
    // What the record showed last: kept for a text that is no date.
    TDateTime m_shown = 0;
};
