#pragma once

#include "odbcdatetime.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <sqlext.h>

#include <memory>
#include <vector>

class QIODevice;
class TODBCStatement;

// What the driver says of a result column, copied when the result is described.
struct TODBCColumnDescription
{
    QString Name;
    QString Label;
    QString OwnerName;
    QString QualifierName;
    QString BaseTableName;
    SQLSMALLINT SqlType = SQL_UNKNOWN_TYPE;
    int ColumnNumber = 0;
    int DisplaySize = 0;
    int Length = 0;
    int Size = 0; // column size: characters of a text column
    bool Visible = true;
    bool AutoIncrement = false;
    bool CaseSensitive = false;
    bool Money = false;
    bool Searchable = false;
    bool Unsigned = false;
    bool Updatable = false;
};

// One column of an open result. The statement binds the field's buffer for a
// whole row set; every reading accessor (but those of the blob field) works
// on the bound data of the statement's current row without a driver call.
class TODBCField
{
public:
    TODBCField(TODBCStatement *owner, const TODBCColumnDescription &description);
    virtual ~TODBCField();
    TODBCField(const TODBCField &) = delete;
    TODBCField &operator=(const TODBCField &) = delete;

    virtual QVariant AsVariant() const;
    virtual void setAsVariant(const QVariant &value);
    virtual QString AsString() const;
    virtual void setAsString(const QString &value);
    virtual int AsInteger() const;
    virtual void setAsInteger(int value);
    virtual bool AsBoolean() const;
    virtual void setAsBoolean(bool value);
    virtual TDateTime AsDateTime() const;
    virtual bool IsNull() const;
    virtual SQLSMALLINT CType() const { return SQL_C_BINARY; }
    SQLSMALLINT SqlType() const { return m_description.SqlType; }
    // Appends the current row's long value to the stream and rewinds it.
    virtual void ReadLongData(QIODevice &stream);
    // Bytes per row of the bound buffer; 0 when the field is not bound.
    virtual qsizetype BufferSize() const { return 0; }

    const TODBCColumnDescription &Description() const { return m_description; }
    const QString &Name() const { return m_description.Name; }
    const QString &Label() const { return m_description.Label; }
    int ColumnNumber() const { return m_description.ColumnNumber; }
    int DisplaySize() const { return m_description.DisplaySize; }
    int Length() const { return m_description.Length; }
    int Size() const { return m_description.Size; }
    bool Visible() const { return m_description.Visible; }
    bool AutoIncrement() const { return m_description.AutoIncrement; }
    bool CaseSensitive() const { return m_description.CaseSensitive; }
    bool Money() const { return m_description.Money; }
    bool Searchable() const { return m_description.Searchable; }
    bool Unsigned() const { return m_description.Unsigned; }
    bool Updatable() const { return m_description.Updatable; }
    const QString &OwnerName() const { return m_description.OwnerName; }
    const QString &QualifierName() const { return m_description.QualifierName; }
    const QString &BaseTableName() const { return m_description.BaseTableName; }
    const QString &NullText() const { return m_nullText; }
    void setNullText(const QString &text) { m_nullText = text; }
    TODBCStatement *Owner() const { return m_owner; }

    // Binding support for the statement.
    void AllocateBuffers(int rows);
    char *DataBuffer() { return m_data.data(); }
    SQLLEN *Indicators() { return m_indicators.data(); }

protected:
    char *currentData();
    const char *currentData() const;
    SQLLEN currentIndicator() const;
    const std::vector<SQLLEN> &indicators() const { return m_indicators; }
    [[noreturn]] void unsupported(const char *accessor) const;

private:
    TODBCStatement *m_owner;
    TODBCColumnDescription m_description;
    QString m_nullText;
    std::vector<char> m_data;
    std::vector<SQLLEN> m_indicators;
};

class TODBCIntegerField : public TODBCField
{
public:
    using TODBCField::TODBCField;
    QVariant AsVariant() const override;
    void setAsVariant(const QVariant &value) override;
    QString AsString() const override;
    void setAsString(const QString &value) override;
    int AsInteger() const override;
    void setAsInteger(int value) override;
    bool AsBoolean() const override;
    void setAsBoolean(bool value) override;
    SQLSMALLINT CType() const override { return Unsigned() ? SQL_C_ULONG : SQL_C_SLONG; }
    qsizetype BufferSize() const override { return sizeof(qint32); }
};

// Text of every type that has no class of its own (CHAR, VARCHAR, NUMERIC,
// DECIMAL, BIGINT and the rest), bound as UTF-16 text.
class TODBCStringField : public TODBCField
{
public:
    TODBCStringField(TODBCStatement *owner, const TODBCColumnDescription &description);
    QVariant AsVariant() const override;
    void setAsVariant(const QVariant &value) override;
    QString AsString() const override;
    void setAsString(const QString &value) override;
    int AsInteger() const override;
    void setAsInteger(int value) override;
    bool AsBoolean() const override;
    void setAsBoolean(bool value) override;
    SQLSMALLINT CType() const override { return SQL_C_WCHAR; }
    qsizetype BufferSize() const override { return (m_capacity + 1) * qsizetype(sizeof(SQLWCHAR)); }

    // A database that keeps texts longer than their declared size (SQLite)
    // delivers them cut to the buffer. The characters the longest of the
    // first `rows` fetched values needs; 0 when each fits its buffer.
    qsizetype NeededCapacity(int rows) const;
    // A buffer of that many characters for the next fetch; the statement
    // allocates and binds it again.
    void Grow(qsizetype characters) { m_capacity = characters; }
    // The whole value of the current row, read apart from the buffer by a
    // statement that fetches one row at a time.
    void SetWholeValue(const QString &value) { m_whole = value; m_hasWhole = true; }
    void ClearWholeValue() { m_whole.clear(); m_hasWhole = false; }

private:
    qsizetype m_capacity; // characters the buffer holds
    QString m_whole;
    bool m_hasWhole = false;
};

class TODBCDateTimeField : public TODBCField
{
public:
    using TODBCField::TODBCField;
    QVariant AsVariant() const override;
    void setAsVariant(const QVariant &) override {}
    QString AsString() const override;
    TDateTime AsDateTime() const override;
    SQLSMALLINT CType() const override;
    qsizetype BufferSize() const override;
};

class TODBCBooleanField : public TODBCField
{
public:
    using TODBCField::TODBCField;
    QVariant AsVariant() const override;
    void setAsVariant(const QVariant &) override {}
    QString AsString() const override;
    bool AsBoolean() const override;
    SQLSMALLINT CType() const override { return SQL_C_BIT; }
    qsizetype BufferSize() const override { return 1; }

    QString TrueText;
    QString FalseText;
};

class TODBCFloatField : public TODBCField
{
public:
    using TODBCField::TODBCField;
    QVariant AsVariant() const override;
    void setAsVariant(const QVariant &value) override;
    QString AsString() const override;
    int AsInteger() const override;
    bool AsBoolean() const override;
    SQLSMALLINT CType() const override { return SQL_C_DOUBLE; }
    qsizetype BufferSize() const override { return sizeof(double); }

private:
    double value() const;
};

// Long text bound with a fixed number of bytes per row; longer values are cut.
class TODBCMemoField : public TODBCField
{
public:
    TODBCMemoField(TODBCStatement *owner, const TODBCColumnDescription &description, int bufferSize);
    QVariant AsVariant() const override;
    void setAsVariant(const QVariant &) override {}
    QString AsString() const override;
    void ReadLongData(QIODevice &stream) override;
    SQLSMALLINT CType() const override { return SQL_C_BINARY; }
    qsizetype BufferSize() const override { return m_bufferSize; }

private:
    QByteArray bytes() const;
    int m_bufferSize;
};

// Long raw bytes, not bound: read from the driver on demand, once per row.
class TODBCBlobField : public TODBCField
{
public:
    using TODBCField::TODBCField;
    QVariant AsVariant() const override;
    void setAsVariant(const QVariant &) override {}
    QString AsString() const override;
    bool IsNull() const override;
    void ReadLongData(QIODevice &stream) override;
};

// The field class for a column, chosen by its SQL type.
std::unique_ptr<TODBCField> CreateODBCField(TODBCStatement *owner, const TODBCColumnDescription &description,
                                            bool readTextAsBlob, int bufSizeForText);
