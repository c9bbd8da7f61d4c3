#pragma once

#include <QList>
#include <QObject>

#include <mutex>

#include <sql.h>

class TODBCEnvironment;

// unixODBC converts the wide calls for drivers without wide entry points
// (the SQLite3 driver among them) with the character set of LC_CTYPE, so a
// process in the plain C locale would lose every letter outside ASCII.
// Switches LC_CTYPE to UTF-8 unless it already is. It runs while the
// library is loaded and again when an environment is made, since creating
// the application object resets the locale; the first environment is made
// at start-up, before other threads run, and later calls change nothing.
void UseUtf8CharacterType();

// Base of everything that lives on an environment (the connections).
class TODBCEnvironmentDependent
{
public:
    virtual ~TODBCEnvironmentDependent() = default;
    virtual void EnvironmentDestroying() = 0;
};

// Owns one ODBC environment handle (ODBC 3 behaviour) and knows the
// connections registered on it. Pool workers register connections from
// their own threads, so the list is guarded by the environment's lock.
class TODBCEnvironment : public QObject
{
    Q_OBJECT
public:
    explicit TODBCEnvironment(QObject *owner = nullptr);
    ~TODBCEnvironment() override;

    SQLHENV Handle() const { return m_handle; }

    void AddDependent(TODBCEnvironmentDependent *dependent);
    void RemoveDependent(TODBCEnvironmentDependent *dependent);
    QList<TODBCEnvironmentDependent *> Dependents() const;

    // Raises EODBCError with the source text "<ODBCEnvironment>" on SQL_ERROR.
    void Check(SQLRETURN rc, const char *call = nullptr) const;

private:
    SQLHENV m_handle = SQL_NULL_HENV;
    mutable std::mutex m_lock;
    QList<TODBCEnvironmentDependent *> m_dependents;
};
