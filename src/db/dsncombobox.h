#pragma once

#include <QComboBox>

// A drop-down list of data sources. FillDataSources lists those whose
// driver passes FilterServer (and, with SupportedDriversOnly, the drivers
// the program works with); the hint of the list is the selected entry's
// driver.
class TDSNComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString DSNDefault READ DSNDefault WRITE setDSNDefault)
    Q_PROPERTY(QString DSN READ DSN WRITE setDSN STORED false)
    Q_PROPERTY(QString FilterServer READ FilterServer WRITE setFilterServer)
    Q_PROPERTY(bool CaseSensitive READ CaseSensitive WRITE setCaseSensitive)
    Q_PROPERTY(bool SupportedDriversOnly READ SupportedDriversOnly WRITE setSupportedDriversOnly)

public:
    explicit TDSNComboBox(QWidget *parent = nullptr);

    // Lists the data sources anew; raises the environment's error (after
    // leaving the list in order) when no environment can be made.
    void FillDataSources();

    const QString &DSNDefault() const { return m_default; }
    void setDSNDefault(const QString &name) { m_default = name; }
    // The selected name; empty when nothing is selected.
    QString DSN() const;
    // Selects the entry of exactly that name; an unknown name changes nothing.
    void setDSN(const QString &name);
    const QString &FilterServer() const { return m_filter; }
    void setFilterServer(const QString &filter) { m_filter = filter; }
    bool CaseSensitive() const { return m_caseSensitive; }
    void setCaseSensitive(bool value) { m_caseSensitive = value; }
    // The logon list on this platform: data sources of SQLite3 and
    // PostgreSQL instead of those whose driver mentions "Access".
    bool SupportedDriversOnly() const { return m_supportedOnly; }
    void setSupportedDriversOnly(bool value) { m_supportedOnly = value; }

    // The driver of the selected entry.
    QString Driver() const;

private:
    void updateHint();

    QString m_default;
    QString m_filter;
    bool m_caseSensitive = false;
    bool m_supportedOnly = false;
};
