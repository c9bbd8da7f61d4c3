/*
 * Turns the columns of an ODBC result into typed values. CreateODBCField picks a subclass of
 * TODBCField from the column's SQL type, and AllocateBuffers gives it one data slot and one length
 * indicator per row of the row set. Accessors of bound fields find their slot through the owner's
 * CurrentIndex, test the indicator for NULL and convert the bytes. Setters write into the same
 * slot and make no driver call. Blob fields have no data slot: they call PositionDriver and then
 * SQLGetData.
 */
#include "odbcfield.h"

#include "odbcerror.h"
#include "odbcstatement.h"
#include "odbcwide.h"

#include <QBuffer>
#include <QLocale>

#include <cmath>
#include <cstring>

namespace {

// Texts of computed columns are often described shorter than they are.
constexpr qsizetype kMinimumTextCapacity = 255;

// Cuts a UTF-8 byte run at its last complete character, so that a value cut
// by its buffer does not end in half a letter.
QByteArray completeUtf8(QByteArray bytes)
{
    qsizetype end = bytes.size();
    qsizetype lead = end;
    // Steps back over at most three continuation bytes, the most a UTF-8 character can have after
    // its lead byte.
    while (lead > 0 && (uchar(bytes[lead - 1]) & 0xC0) == 0x80 && end - lead < 3)
        --lead;
    if (lead > 0) {
        const uchar first = uchar(bytes[lead - 1]);
        const int need = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        // The bytes D0 9F D0 end in a lead byte that needs two bytes and has one, so the run is
        // cut to D0 9F. A complete last character stays.
        if (end - (lead - 1) < need)
            bytes.truncate(lead - 1);
    }
    return bytes;
}

} // namespace

// The description is copied, but the owner is a plain pointer that is not owned. The statement
// must outlive any reading of the field, since the current row comes from it.
TODBCField::TODBCField(TODBCStatement *owner, const TODBCColumnDescription &description)
    : m_owner(owner), m_description(description)
{
}

TODBCField::~TODBCField() = default;

void TODBCField::unsupported(const char *accessor) const
{
    throw EODBCFatalError(QStringLiteral("Поле '%1' не поддерживает %2").arg(Name(), QLatin1String(accessor)));
}

// These defaults throw, so a field type supports just the accessors it overrides. The bodies need
// no return value because unsupported() is declared noreturn.
QVariant TODBCField::AsVariant() const { unsupported("AsVariant"); }
void TODBCField::setAsVariant(const QVariant &) { unsupported("AsVariant"); }
QString TODBCField::AsString() const { unsupported("AsString"); }
void TODBCField::setAsString(const QString &) { unsupported("AsString"); }
int TODBCField::AsInteger() const { unsupported("AsInteger"); }
void TODBCField::setAsInteger(int) { unsupported("AsInteger"); }
bool TODBCField::AsBoolean() const { unsupported("AsBoolean"); }
void TODBCField::setAsBoolean(bool) { unsupported("AsBoolean"); }
TDateTime TODBCField::AsDateTime() const { unsupported("AsDateTime"); }
void TODBCField::ReadLongData(QIODevice &) { unsupported("ReadLongData"); }

bool TODBCField::IsNull() const
{
    return currentIndicator() == SQL_NULL_DATA;
}

void TODBCField::AllocateBuffers(int rows)
{
    // Either vector may move its storage here, so addresses handed to the driver earlier are no
    // longer valid and the column has to be bound again. The zeroed indicators mean "not NULL,
    // length 0" until a fetch fills them.
    m_data.assign(size_t(BufferSize()) * size_t(rows), 0);
    m_indicators.assign(size_t(rows), 0);
}

char *TODBCField::currentData()
{
    // Slots lie one after another: with 6 bytes per row, index 2 starts at byte 12. BufferSize()
    // must still be what it was in AllocateBuffers, so a string field that has grown needs new
    // buffers before it is read.
    return m_data.data() + BufferSize() * m_owner->CurrentIndex();
}

const char *TODBCField::currentData() const
{
    return m_data.data() + BufferSize() * m_owner->CurrentIndex();
}

SQLLEN TODBCField::currentIndicator() const
{
    // Before buffers are allocated a field reads as NULL, which keeps the accessors that test
    // IsNull() first away from the empty data vector.
    if (m_indicators.empty())
        return SQL_NULL_DATA;
    return m_indicators[size_t(m_owner->CurrentIndex())];
}

// --- integer ---------------------------------------------------------------

int TODBCIntegerField::AsInteger() const
{
    if (IsNull())
        return 0;
    qint32 value;
    // The slot is plain char storage, so the value is copied out instead of being read through a
    // cast pointer.
    std::memcpy(&value, currentData(), sizeof value);
    return value;
}

QString TODBCIntegerField::AsString() const
{
    if (IsNull())
        return NullText();
    // An unsigned column is bound as SQL_C_ULONG into the same four bytes. The value 4294967295
    // comes back from AsInteger() as -1, and the cast restores it for display.
    if (Unsigned())
        return QString::number(quint32(AsInteger()));
    return QString::number(AsInteger());
}

bool TODBCIntegerField::AsBoolean() const { return !IsNull() && AsInteger() != 0; }
QVariant TODBCIntegerField::AsVariant() const { return AsInteger(); }

void TODBCIntegerField::setAsInteger(int value)
{
    const qint32 v = value;
    std::memcpy(currentData(), &v, sizeof v);
}

void TODBCIntegerField::setAsVariant(const QVariant &value)
{
    // An invalid variant leaves the slot as it was; a valid one that is no number stores 0.
    if (value.isValid())
        setAsInteger(value.toInt());
}

void TODBCIntegerField::setAsString(const QString &value)
{
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    setAsInteger(ok ? v : 0);
}

void TODBCIntegerField::setAsBoolean(bool value) { setAsInteger(value ? 1 : 0); }

// --- string ----------------------------------------------------------------

TODBCStringField::TODBCStringField(TODBCStatement *owner, const TODBCColumnDescription &description)
    : TODBCField(owner, description),
      m_capacity(qMax<qsizetype>(qMax(qMax(description.Length, description.Size), description.DisplaySize),
                                 kMinimumTextCapacity))
{
}

// The text runs to its terminator, so that a value written into the buffer
// reads back whole whatever length the driver reported for the row.
qsizetype TODBCStringField::NeededCapacity(int rows) const
{
    // Indicators count bytes and m_capacity counts characters. With two-byte SQLWCHAR and a
    // capacity of 255, an indicator of 600 means 300 characters, so 300 is returned. SQL_NO_TOTAL
    // asks for 511, which more than doubles the buffer each time the value still does not fit.
    qsizetype need = 0;
    for (int row = 0; row < rows && size_t(row) < indicators().size(); ++row) {
        const SQLLEN indicator = indicators()[size_t(row)];
        if (indicator == SQL_NULL_DATA)
            continue;
        // Without a total the value is longer than the buffer by an unknown amount.
        const qsizetype characters =
            indicator == SQL_NO_TOTAL ? 2 * m_capacity + 1 : qsizetype(indicator) / qsizetype(sizeof(SQLWCHAR));
        if (characters > m_capacity)
            need = qMax(need, characters);
    }
    return need;
}

QString TODBCStringField::AsString() const
{
    if (IsNull())
        return NullText();
    // The whole value is not tied to a row index. It has to be cleared before the statement moves
    // on, or the next row would show this text.
    if (m_hasWhole)
        return m_whole;
    const auto *text = reinterpret_cast<const SQLWCHAR *>(currentData());
    qsizetype n = 0;
    while (n < m_capacity && text[n])
        ++n;
    return odbcwide::fromWide(text, n);
}

void TODBCStringField::setAsString(const QString &value)
{
    // A wide driver reports the length in bytes; the column size counts characters.
    const int limit = Size() > 0 ? Size() : Length();
    // With a Size of 20, a text of 25 characters is stored as its first 20. The second cut keeps
    // the copy within the buffer, whose one extra character takes the terminator.
    const QString cut = value.left(limit > 0 ? limit : m_capacity).left(m_capacity);
    auto *text = reinterpret_cast<SQLWCHAR *>(currentData());
    std::memcpy(text, cut.utf16(), size_t(cut.size()) * sizeof(SQLWCHAR));
    text[cut.size()] = 0;
}

int TODBCStringField::AsInteger() const
{
    // NULL becomes an empty text, which is no integer, so it goes to ThrowNotInteger, whereas an
    // integer field gives 0. A text such as "12.00" goes there too.
    const QString text = IsNull() ? QString() : AsString().trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        ThrowNotInteger(text);
    return value;
}

bool TODBCStringField::AsBoolean() const
{
    const QString text = AsString();
    // Only the code of the first character counts: "1" and any letter are true; "0", "-1" and an
    // empty text are false.
    return !text.isEmpty() && text.at(0).unicode() > u'0';
}

QVariant TODBCStringField::AsVariant() const { return AsString(); }

void TODBCStringField::setAsVariant(const QVariant &value)
{
    setAsString(value.isValid() ? value.toString() : QString());
}

void TODBCStringField::setAsInteger(int value) { setAsString(QString::number(value)); }
void TODBCStringField::setAsBoolean(bool value) { setAsString(value ? QStringLiteral("1") : QStringLiteral("0")); }

// --- date and time ---------------------------------------------------------

SQLSMALLINT TODBCDateTimeField::CType() const
{
    switch (SqlType()) {
    case SQL_DATE:
    case SQL_TYPE_DATE: return SQL_C_TYPE_DATE;
    case SQL_TIME:
    case SQL_TYPE_TIME: return SQL_C_TYPE_TIME;
    default: return SQL_C_TYPE_TIMESTAMP;
    }
}

qsizetype TODBCDateTimeField::BufferSize() const
{
    // The date and time structures each hold three 16-bit fields, so one size serves both.
    return CType() == SQL_C_TYPE_TIMESTAMP ? sizeof(SQL_TIMESTAMP_STRUCT) : sizeof(SQL_DATE_STRUCT);
}

TDateTime TODBCDateTimeField::AsDateTime() const
{
    // Zero stands for "no value"; AsString() and AsVariant() below test for it.
    if (IsNull())
        return 0;
    switch (CType()) {
    case SQL_C_TYPE_DATE: {
        SQL_DATE_STRUCT d;
        std::memcpy(&d, currentData(), sizeof d);
        return EncodeDateTime(d.year, d.month, d.day);
    }
    case SQL_C_TYPE_TIME: {
        SQL_TIME_STRUCT t;
        std::memcpy(&t, currentData(), sizeof t);
        return EncodeTime(t.hour, t.minute, t.second);
    }
    default: {
        SQL_TIMESTAMP_STRUCT ts;
        std::memcpy(&ts, currentData(), sizeof ts);
        // The fraction is in nanoseconds: 123456789 becomes 123 milliseconds, and the rest is
        // dropped.
        return EncodeDateTime(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000));
    }
    }
}

QString TODBCDateTimeField::AsString() const
{
    TDateTime value = 0;
    try {
        value = AsDateTime();
    } catch (const EConvertError &) {
        // A stored date that cannot be converted is shown like NULL. AsVariant() has no such catch
        // and passes the exception on.
        return NullText();
    }
    if (value == 0)
        return NullText();
    const QDateTime moment = DateTimeToQDateTime(value);
    const QLocale locale;
    // Time columns show hours and minutes without seconds; timestamps show their date alone.
    if (CType() == SQL_C_TYPE_TIME)
        return locale.toString(moment.time(), QStringLiteral("HH:mm"));
    return locale.toString(moment.date(), QLocale::ShortFormat);
}

QVariant TODBCDateTimeField::AsVariant() const
{
    const TDateTime value = AsDateTime();
    // The empty result still carries the QDateTime type, so it is a valid but null variant.
    return value == 0 ? QVariant(QMetaType::fromType<QDateTime>()) : QVariant(DateTimeToQDateTime(value));
}

// --- boolean ---------------------------------------------------------------

bool TODBCBooleanField::AsBoolean() const
{
    return !IsNull() && *currentData() != 0;
}

QString TODBCBooleanField::AsString() const
{
    if (IsNull())
        return NullText();
    return AsBoolean() ? TrueText : FalseText;
}

QVariant TODBCBooleanField::AsVariant() const { return AsBoolean(); }

// --- float -----------------------------------------------------------------

double TODBCFloatField::value() const
{
    double v;
    std::memcpy(&v, currentData(), sizeof v);
    return v;
}

QString TODBCFloatField::AsString() const
{
    if (IsNull())
        return NullText();
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3".
    return QString::number(value(), 'g', 15);
}

// Rounded to the nearest integer: 2.9999999 of a computed quantity is 3.
int TODBCFloatField::AsInteger() const
{
    if (IsNull())
        return 0;
    const double v = value();
    if (!std::isfinite(v))
        return 0;
    // Clamped before the cast, because converting a double outside the int range is undefined: 3e9
    // gives 2147483647. Halves round away from zero, so -2.5 gives -3.
    return int(qBound<double>(std::numeric_limits<int>::min(), std::round(v), std::numeric_limits<int>::max()));
}

bool TODBCFloatField::AsBoolean() const { return !IsNull() && value() != 0; }

QVariant TODBCFloatField::AsVariant() const
{
    if (IsNull())
        return 0;
    return value();
}

void TODBCFloatField::setAsVariant(const QVariant &v)
{
    const double d = v.toDouble();
    std::memcpy(currentData(), &d, sizeof d);
}

// --- memo ------------------------------------------------------------------

TODBCMemoField::TODBCMemoField(TODBCStatement *owner, const TODBCColumnDescription &description, int bufferSize)
    : TODBCField(owner, description), m_bufferSize(bufferSize)
{
}

QByteArray TODBCMemoField::bytes() const
{
    if (IsNull())
        return QByteArray();
    const SQLLEN indicator = currentIndicator();
    // The indicator holds the full length of the value, which may exceed the slot. With 100 bytes
    // per row, an indicator of 250 yields 100 bytes and marks the value as cut; an indicator of 40
    // yields exactly 40, returned unchanged.
    const qsizetype n = indicator == SQL_NO_TOTAL ? m_bufferSize : qBound<qsizetype>(0, qsizetype(indicator), qsizetype(m_bufferSize));
    QByteArray raw(currentData(), n);
    if (n < indicator || indicator == SQL_NO_TOTAL) {
        // psqlODBC ends a cut text with a terminator inside the buffer.
        while (raw.endsWith('\0'))
            raw.chop(1);
        return completeUtf8(raw);
    }
    return raw;
}

QString TODBCMemoField::AsString() const
{
    return QString::fromUtf8(bytes());
}

QVariant TODBCMemoField::AsVariant() const { return AsString(); }

void TODBCMemoField::ReadLongData(QIODevice &stream)
{
    // Writes only what the bound slot holds, so a value cut by the buffer reaches the stream cut
    // as well.
    stream.write(AsString().toUtf8());
    stream.seek(0);
}

// --- blob ------------------------------------------------------------------

bool TODBCBlobField::IsNull() const
{
    Owner()->PositionDriver();
    char dummy;
    SQLLEN length = 0;
    // A buffer length of zero asks for the length alone: the driver answers with SQL_NULL_DATA or
    // a size, and no data is copied.
    SQLGetData(Owner()->Handle(), SQLUSMALLINT(ColumnNumber()), SQL_C_BINARY, &dummy, 0, &length);
    return length == SQL_NULL_DATA;
}

namespace {

bool isTextType(SQLSMALLINT type)
{
    switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return true;
    default:
        return false;
    }
}

} // namespace

// Raw bytes come in pieces of 512. A text column is read as text and
// written to the stream in UTF-8: drivers convert a text to raw bytes each
// in their own way (psqlODBC ends the last piece with a terminator).
void TODBCBlobField::ReadLongData(QIODevice &stream)
{
    Owner()->PositionDriver();
    const bool text = isTextType(SqlType());
    const SQLSMALLINT cType = text ? SQL_C_WCHAR : SQL_C_BINARY;
    char buffer[512];
    QString pieces;
    // Each SQLGetData call continues where the last one stopped. A binary value of 1200 bytes
    // reports 1200, 688 and 176 bytes left and arrives as pieces of 512, 512 and 176; the last
    // returns SQL_SUCCESS.
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN rc =
            SQLGetData(Owner()->Handle(), SQLUSMALLINT(ColumnNumber()), cType, buffer, sizeof buffer, &length);
        Owner()->Check(rc, "SQLGetData");
        // NULL has a negative length and ends the loop with nothing written. SQL_NO_TOTAL is
        // negative too but means that data did arrive.
        if (rc == SQL_NO_DATA || (length < 0 && length != SQL_NO_TOTAL))
            break;
        // A text piece leaves room for its terminator.
        const qint64 room = text ? qint64(sizeof buffer - sizeof(SQLWCHAR)) : qint64(sizeof buffer);
        const qint64 piece = length == SQL_NO_TOTAL ? room : qMin<qint64>(length, room);
        if (text)
            pieces += odbcwide::fromWide(reinterpret_cast<const SQLWCHAR *>(buffer), piece / qint64(sizeof(SQLWCHAR)));
        else if (piece > 0)
            stream.write(buffer, piece);
        if (rc == SQL_SUCCESS)
            break; // the last piece came whole
    }
    // Text is encoded only once complete, since a surrogate pair may be split between two pieces.
    if (text)
        stream.write(pieces.toUtf8());
    stream.seek(0);
}

QString TODBCBlobField::AsString() const
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    const_cast<TODBCBlobField *>(this)->ReadLongData(buffer);
    QByteArray data = buffer.data();
    // The text ends at the first zero byte: "ab", zero, "cd" reads as "ab". NULL gives an empty
    // text here, not NullText().
    const qsizetype zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);
    return QString::fromUtf8(data);
}

QVariant TODBCBlobField::AsVariant() const { return AsString(); }

// --- choice by SQL type ----------------------------------------------------

std::unique_ptr<TODBCField> CreateODBCField(TODBCStatement *owner, const TODBCColumnDescription &d,
                                            bool readTextAsBlob, int bufSizeForText)
{
    switch (d.SqlType) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
        return std::make_unique<TODBCIntegerField>(owner, d);
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
        return std::make_unique<TODBCFloatField>(owner, d);
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
        return std::make_unique<TODBCDateTimeField>(owner, d);
    case SQL_BIT:
        return std::make_unique<TODBCBooleanField>(owner, d);
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        // The choice decides how much of a long text is available: a blob field fetches it whole
        // on demand, a memo field keeps at most bufSizeForText bytes for each row.
        if (readTextAsBlob)
            return std::make_unique<TODBCBlobField>(owner, d);
        return std::make_unique<TODBCMemoField>(owner, d, bufSizeForText);
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return std::make_unique<TODBCBlobField>(owner, d);
    // BIGINT, NUMERIC and DECIMAL land here as text, which keeps digits that a 32-bit integer or a
    // double would lose.
    default:
        return std::make_unique<TODBCStringField>(owner, d);
    }
}
