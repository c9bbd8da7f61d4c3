/*
 * Builds a temporary folder of ODBC configuration files and points environment variables into it.
 * The constructor makes the files, then saves each variable before setting it; the destructor puts
 * the saved states back before m_folder deletes the folder. The environment belongs to the whole
 * process, so objects that overlap must end in reverse order of creation.
 */
#include "tempodbcini.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace {

void createEmpty(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot create " + path.toStdString());
}

} // namespace

TTempOdbcIni::TTempOdbcIni(DriverList drivers) : m_drivers(drivers)
{
    // Files first, so that a failure leaves the environment untouched.
    if (!m_folder.isValid())
        throw std::runtime_error("no temporary folder for odbc.ini");
    createEmpty(odbcIni());
    if (drivers == OwnDrivers) {
        // QFile::copy() does not create folders, so the target folder has to exist first.
        QDir().mkpath(sysIniFolder());
        if (!QFile::copy(QStringLiteral("/etc/odbcinst.ini"), odbcInstIni()))
            throw std::runtime_error("cannot copy /etc/odbcinst.ini");
        // The copy takes over the permissions of the source, which may be read-only; this lets the
        // owner write to it.
        QFile(odbcInstIni()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        createEmpty(sysIniFolder() + QStringLiteral("/odbc.ini"));
    }

    QDir().mkpath(dataHome());
    m_odbcIni = save("ODBCINI");
    qputenv("ODBCINI", QFile::encodeName(odbcIni()));
    if (drivers == OwnDrivers) {
        m_sysIni = save("ODBCSYSINI");
        qputenv("ODBCSYSINI", QFile::encodeName(sysIniFolder()));
    }
    m_dataHome = save("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
}

TTempOdbcIni::~TTempOdbcIni()
{
    restore("XDG_DATA_HOME", m_dataHome);
    restore("ODBCINI", m_odbcIni);
    if (m_drivers == OwnDrivers)
        restore("ODBCSYSINI", m_sysIni);
}

QString TTempOdbcIni::odbcIni() const
{
    return m_folder.filePath(QStringLiteral("odbc.ini"));
}

QString TTempOdbcIni::sysIniFolder() const
{
    return m_folder.filePath(QStringLiteral("sys"));
}

QString TTempOdbcIni::odbcInstIni() const
{
    return sysIniFolder() + QStringLiteral("/odbcinst.ini");
}

QString TTempOdbcIni::dataHome() const
{
    return m_folder.filePath(QStringLiteral("data"));
}

TTempOdbcIni::TSaved TTempOdbcIni::save(const char *name)
{
    // The flag tells a variable set to an empty value from an unset one, so that restore() brings
    // back the right one of the two.
    return {qEnvironmentVariableIsSet(name), qgetenv(name)};
}

void TTempOdbcIni::restore(const char *name, const TSaved &saved)
{
    if (saved.set)
        qputenv(name, saved.value);
    else
        qunsetenv(name);
}
