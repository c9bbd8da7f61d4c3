#pragma once

#include <QList>
#include <QObject>

#include <mutex>

#include <sql.h>

class TODBCEnvironment;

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
    void Check(SQLRETURN rc) const;

private:
    SQLHENV m_handle = SQL_NULL_HENV;
    mutable std::mutex m_lock;
    QList<TODBCEnvironmentDependent *> m_dependents;
};
