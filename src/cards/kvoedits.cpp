/*
 * Carries values between edit boxes and record fields as text or as TDateTime, with 0 standing for
 * an empty number or date. The setters that write text leave a box alone when it already shows the
 * value. The date box reads its text through ReadTypedDate wherever it needs a date, so the
 * colour, the rewriting on leaving and the value given to the record follow the same rules.
 */
#include "kvoedits.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QStyle>

void TKVOLineEdit::SetKVOText(const QString &value)
{
    // setText moves the cursor to the end and clears the undo history even for an equal text.
    if (text() != value)
        setText(value);
}

TKVONumberEdit::TKVONumberEdit(int maxDigits, QWidget *parent) : QLineEdit(parent)
{
    // The validator limits typing and pasting, not setText, while the maximum length cuts both.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    setMaxLength(maxDigits);
}

QString TKVONumberEdit::KVOText() const
{
    return text().isEmpty() ? QStringLiteral("0") : text();
}

void TKVONumberEdit::SetKVOText(const QString &value)
{
    // Just the exact text "0" becomes an empty box, the reverse of KVOText.
    const QString shown = value == QLatin1String("0") ? QString() : value;
    if (text() != shown)
        setText(shown);
}

TKVOSpinBox::TKVOSpinBox(int minimum, int maximum, QWidget *parent) : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setLocale(QLocale::c()); // no group separators in the text the record reads
}

void TKVOSpinBox::SetKVOText(const QString &value)
{
    // A text that is no whole number leaves the value as it was; a number outside the range is
    // brought to the nearest limit by setValue.
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (ok)
        setValue(number);
}

TTypedDate ReadTypedDate(const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return {true, QDate()};
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    // Without dots all eight digits are needed: "01022026" is read, "1022026" is not.
    static const QRegularExpression packed(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    QRegularExpressionMatch match = dotted.match(typed);
    if (!match.hasMatch())
        match = packed.match(typed);
    if (!match.hasMatch())
        return {false, QDate()};
    // "31.12.26" gives year 26, then 2026. Two digits mean this century without exception, so
    // "1.2.99" is 2099.
    int year = match.captured(3).toInt();
    if (match.captured(3).size() == 2)
        year += 2000;
    const QDate date(year, match.captured(2).toInt(), match.captured(1).toInt());
    // QDate rejects days that do not exist, such as 31.02. The year limit also stops four digits
    // like "0099", which are not moved to 2000.
    if (!date.isValid() || year < 1900)
        return {false, QDate()};
    return {true, date};
}

QString DateBoxText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

TKVODateEdit::TKVODateEdit(QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("дд.мм.гггг"));
    // Looser than a date, so that half-typed text and blanks get in; ReadTypedDate judges the
    // result.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9. ]{0,12}")), this));
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 48);
    QAction *open = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    open->setToolTip(QStringLiteral("Календарь"));
    connect(open, &QAction::triggered, this, &TKVODateEdit::ShowCalendar);
    connect(this, &QLineEdit::editingFinished, this, &TKVODateEdit::finishTyping);
    connect(this, &QLineEdit::textChanged, this, &TKVODateEdit::markValidity);
}

QDate TKVODateEdit::date() const
{
    return ReadTypedDate(text()).Date;
}

void TKVODateEdit::setDate(const QDate &date)
{
    const QString shown = DateBoxText(date);
    if (text() != shown)
        setText(shown);
}

void TKVODateEdit::ShowCalendar()
{
    if (!m_calendar) {
        // Made on first use and then hidden and shown again; as a child it is deleted with the
        // box, and Qt::Popup makes it a window of its own.
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(QStringLiteral("Calendar"));
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setGridVisible(true);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate picked) {
            setDate(picked);
            m_calendar->hide();
            setFocus();
        });
        // activated covers Enter and the double click. If clicked has already come for the same
        // date, setting it again changes nothing.
        connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate picked) {
            setDate(picked);
            m_calendar->hide();
            setFocus();
        });
    }
    const QDate shown = date();
    const QDate start = shown.isValid() ? shown : QDate::currentDate();
    m_calendar->setSelectedDate(start);
    m_calendar->setCurrentPage(start.year(), start.month());
    m_calendar->adjustSize();
    // A popup is placed in screen coordinates, so the lower left corner of the box is converted.
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

// Three outcomes: the encoded date, 0 for an empty box, and the value last shown for a text that
// is no date.
TDateTime TKVODateEdit::KVODate() const
{
    const TTypedDate typed = ReadTypedDate(text());
    if (!typed.Valid)
        return m_shown;
    return typed.Date.isValid() ? EncodeDateTime(typed.Date.year(), typed.Date.month(), typed.Date.day()) : 0;
}

void TKVODateEdit::SetKVODate(TDateTime value)
{
    m_shown = value;
    // The lower limit of 1900 matches ReadTypedDate, so the box does not show a date it would
    // refuse when read back.
    const QDate shown = value == 0 ? QDate() : DateTimeToQDate(value);
    setDate(shown.isValid() && shown.year() >= 1900 ? shown : QDate());
}

void TKVODateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // May run besides editingFinished; the second run finds the full text in place and leaves it.
    finishTyping();
}

void TKVODateEdit::keyPressEvent(QKeyEvent *event)
{
    // Alt+Down opens the calendar, as in a combo box.
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        ShowCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TKVODateEdit::finishTyping()
{
    // "1.2.26" becomes "01.02.2026"; a text that is no date is not touched, so the user can
    // correct it.
    const TTypedDate typed = ReadTypedDate(text());
    if (typed.Valid)
        setDate(typed.Date);
}

void TKVODateEdit::markValidity()
{
    QPalette shown = palette();
    // Runs on every text change, so an unfinished "31.1" is red until the year is complete. The
    // normal colour is taken from the application palette, not remembered.
    shown.setColor(QPalette::Text, IsValidDate() ? QApplication::palette(this).color(QPalette::Text) : QColor(192, 0, 0));
    setPalette(shown);
}
