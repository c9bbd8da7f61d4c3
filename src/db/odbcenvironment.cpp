/*
 * Prepares the process for UTF-8 text, owns the environment handle and keeps the list of
 * connections made on it. The destructor empties that list by telling the connections one after
 * another, newest first, and frees the handle last, since their handles depend on it.
 */
#include "odbcenvironment.h"

#include "odbcerror.h"

#include <sqlext.h>

#include <clocale>
#include <cstring>
#include <langinfo.h>

void UseUtf8CharacterType()
{
    const char *codeset = nl_langinfo(CODESET);
    if (codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0))
        return;
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

namespace {

// The comma expression runs the switch during static initialisation; the constant only gives the
// call a place to stand.
const bool utf8CharacterTypeAtLoad = (UseUtf8CharacterType(), true);

} // namespace

TODBCEnvironment::TODBCEnvironment(QObject *owner) : QObject(owner)
{
    UseUtf8CharacterType();
    if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_handle) == SQL_ERROR)
        throw EODBCException(QStringLiteral("Ошибка создания окружения ODBC"));
    // Has to precede the first connection handle, which cannot be allocated before the version is
    // declared.
    SQLSetEnvAttr(m_handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
}

TODBCEnvironment::~TODBCEnvironment()
{
    // A dependant detaches itself (and leaves the list) while it is told.
    for (;;) {
        TODBCEnvironmentDependent *last = nullptr;
        {
            // The lock covers only the look at the list. EnvironmentDestroying leads back to
            // RemoveDependent, which takes the same non-recursive mutex and would deadlock if it
            // were still held.
            std::lock_guard guard(m_lock);
            if (m_dependents.isEmpty())
                break;
            last = m_dependents.last();
        }
        last->EnvironmentDestroying();
        // Harmless when the dependant has already left; otherwise it makes sure that the loop
        // ends.
        RemoveDependent(last);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, m_handle);
}

void TODBCEnvironment::AddDependent(TODBCEnvironmentDependent *dependent)
{
    std::lock_guard guard(m_lock);
    m_dependents.append(dependent);
}

void TODBCEnvironment::RemoveDependent(TODBCEnvironmentDependent *dependent)
{
    std::lock_guard guard(m_lock);
    m_dependents.removeOne(dependent);
}

QList<TODBCEnvironmentDependent *> TODBCEnvironment::Dependents() const
{
    std::lock_guard guard(m_lock);
    return m_dependents;
}

void TODBCEnvironment::Check(SQLRETURN rc, const char *call) const
{
    CheckODBCResult(m_handle, SQL_NULL_HDBC, SQL_NULL_HSTMT, kEnvironmentSource, rc, call);
}
