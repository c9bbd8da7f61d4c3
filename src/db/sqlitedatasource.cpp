/*
 * One builder makes the key list; the public functions differ in the extension path they pass to
 * it and in delivering attributes or a joined string.
 */
#include "sqlitedatasource.h"

#include <QFileInfo>

namespace {

TDataSourceAttributes sqliteKeys(const QString &file, const QString &extension)
{
    // A relative path is resolved now, against this process's working directory, which a later
    // user of the keys may not share.
    return {{QStringLiteral("Database"), QFileInfo(file).absoluteFilePath()},
            {QStringLiteral("JournalMode"), QStringLiteral("WAL")},
            {QStringLiteral("Timeout"), QString::number(kSqliteBusyTimeoutMs)},
            {QStringLiteral("LoadExt"), extension}};
}

} // namespace

TDataSourceAttributes SqliteDataSourceKeys(const QString &file)
{
    return sqliteKeys(file, StableLikeExtension());
}

QString SqliteConnectionString(const QString &file)
{
    return QStringLiteral("DRIVER={%1};").arg(kSqliteDriver)
         + JoinConnectionString(sqliteKeys(file, SqliteLikeExtensionPath()));
}

QString SqliteReadingConnectionString(const QString &file)
{
    TDataSourceAttributes keys = sqliteKeys(file, SqliteLikeExtensionPath());
    // Dropped from the finished list, so that the other keys stay equal to those of
    // SqliteConnectionString.
    keys.removeIf([](const auto &key) { return key.first == QLatin1String("JournalMode"); });
    return QStringLiteral("DRIVER={%1};").arg(kSqliteDriver) + JoinConnectionString(keys);
}
