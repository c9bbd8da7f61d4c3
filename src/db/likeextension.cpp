/*
 * Detects a SQLite data source whose LIKE distinguishes Cyrillic letter case and can point its
 * LoadExt key at a lasting extension file. The check first narrows by driver name and then tries
 * LIKE on a connection of its own. The repair only writes the key and does not test the result.
 */
#include "likeextension.h"

#include "datasources.h"
#include "installlayout.h"
#include "driverconnection.h"
#include "odbcconnection.h"
#include "odbcerror.h"
#include "odbcstatement.h"

namespace {

const QString kLoadExt = QStringLiteral("LoadExt");

bool namesSqliteDriver(const QString &driver)
{
    return driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
}

QString loadExtOf(const QString &dataSource, bool *userDataSource)
{
    const TDataSourceAttributes keys = UserDataSourceKeys(dataSource);
    *userDataSource = !keys.isEmpty();
    if (*userDataSource)
        return ConnectionStringValue(keys, kLoadExt);
    // A system data source: the driver manager reads its keys for us.
    return QString();
}

} // namespace

bool LikeIgnoresCase(TODBCConnection &connection)
{
    TODBCStatement statement;
    // The two letters differ in case only, so a row comes back only if LIKE ignores Cyrillic case.
    statement.OpenQuery(QStringLiteral("SELECT 1 WHERE 'Ж' LIKE 'ж'"), &connection);
    const bool ignores = statement.FetchRow();
    statement.Close();
    return ignores;
}

std::optional<TLikeExtensionProblem> FindLikeExtensionProblem(const QString &dataSource,
                                                              const QString &connectionString)
{
    QString driver;
    for (const TDataSource &source : ODBCDataSources())
        if (source.Name == dataSource)
            driver = source.Driver;
    if (!namesSqliteDriver(driver))
        return std::nullopt;

    TLikeExtensionProblem problem{dataSource, QString(), false};
    problem.LoadExt = loadExtOf(dataSource, &problem.UserDataSource);
    // Must come before the probe connects, because the driver loads the extension while
    // connecting. A failed refresh is ignored: the probe then judges whatever copy is there.
    if (!problem.LoadExt.isEmpty() && problem.LoadExt == UserLikeExtensionCopy())
        RefreshUserLikeExtension();

    try {
        TDriverConnection probe(connectionString);
        probe->Connect();
        // The driver name was a first sieve; the dialect of the live connection decides, and the
        // LIKE query runs on SQLite alone.
        if (probe->Dialect().kind() != TDialect::SQLite || LikeIgnoresCase(probe.connection))
            return std::nullopt;
    } catch (const EODBCError &) {
        return std::nullopt;
    }
    return problem;
}

bool RepairLikeExtension(const QString &dataSource, QString *error)
{
    QString reason;
    const QString extension = StableLikeExtension(&reason);
    // StableLikeExtension returns a path even when it fails, so the reason is what tells. Storing
    // that fallback would tie the data source to the build tree.
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    return SetUserDataSourceValue(dataSource, kLoadExt, extension, error);
}
