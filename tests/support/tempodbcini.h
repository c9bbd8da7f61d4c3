#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points unixODBC at data-source files of a test's own for the object's
// lifetime, and restores the variables afterwards. XDG_DATA_HOME points
// into the same folder, so that the per-user copy of the LIKE extension
// that data sources name stays there too.
//
// ODBCINI (the user's data sources) is read anew on every lookup, so the
// object may be made at any time. ODBCSYSINI (the folder of odbcinst.ini
// and of the system data sources) is read once per process by unixODBC: a
// test that needs its own driver list must make the object before the first
// ODBC call of the process, e.g. in main() or a global environment.
class TTempOdbcIni
{
public:
    enum DriverList {
        SystemDrivers, // leave ODBCSYSINI alone
        OwnDrivers,    // ODBCSYSINI = a folder with a copy of /etc/odbcinst.ini
    };

    explicit TTempOdbcIni(DriverList drivers = SystemDrivers);
    ~TTempOdbcIni();
    TTempOdbcIni(const TTempOdbcIni &) = delete;
    TTempOdbcIni &operator=(const TTempOdbcIni &) = delete;

    // The user odbc.ini (ODBCINI); created empty.
    QString odbcIni() const;
    // With OwnDrivers: the ODBCSYSINI folder and its odbcinst.ini.
    QString sysIniFolder() const;
    QString odbcInstIni() const;
    // XDG_DATA_HOME for the object's lifetime.
    QString dataHome() const;

private:
    struct TSaved
    {
        bool set = false;
        QByteArray value;
    };
    static TSaved save(const char *name);
    static void restore(const char *name, const TSaved &saved);

    QTemporaryDir m_folder;
    DriverList m_drivers;
    TSaved m_odbcIni;
    TSaved m_sysIni;
    TSaved m_dataHome;
};
