#include "sqlitedatasource.h"

#include "sqlitelikepath.h"

#include <QFileInfo>

QString SqliteLikeExtensionPath()
{
    return QString::fromUtf8(kSqliteLikeExtensionPath);
}

TDataSourceAttributes SqliteDataSourceKeys(const QString &file)
{
    return {{QStringLiteral("Database"), QFileInfo(file).absoluteFilePath()},
            {QStringLiteral("JournalMode"), QStringLiteral("WAL")},
            {QStringLiteral("Timeout"), QString::number(kSqliteBusyTimeoutMs)},
            {QStringLiteral("LoadExt"), SqliteLikeExtensionPath()}};
}

QString SqliteConnectionString(const QString &file)
{
    return QStringLiteral("DRIVER={%1};").arg(kSqliteDriver) + JoinConnectionString(SqliteDataSourceKeys(file));
}
