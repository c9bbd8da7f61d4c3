/*
 * Looks each shipped file up on disk at the moment of the call: the place relative to the running
 * executable wins when the file or folder exists there, otherwise a constant path is returned
 * without a check. The SQLite extension has a third place, a per-user copy that is compared by
 * content and replaced when it differs. StableLikeExtension chooses among the three. No result is
 * cached, so an installation that appears or vanishes changes the next answer.
 */
#include "installlayout.h"

#include "installlayout_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// cleanPath folds the "..": from /opt/app/bin, the relative folder ../share/tavrel gives
// /opt/app/share/tavrel. Without a name the folder itself is returned.
QString beside(const char *relativeFolder, const QString &name = QString())
{
    const QString folder = QDir::cleanPath(ProgramFolder() + u'/' + QString::fromUtf8(relativeFolder));
    return name.isEmpty() ? folder : folder + u'/' + name;
}

QString extensionFileName()
{
    return QString::fromUtf8(kLikeExtensionFileName);
}

QString installedLikeExtension()
{
    return beside(kInstalledLibFolder, extensionFileName());
}

QByteArray readAll(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}

} // namespace

QString ProgramFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before (or without) an application object, e.g. in test programs.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

bool LikeExtensionInstalled()
{
    return QFileInfo(installedLikeExtension()).isFile();
}

QString SqliteLikeExtensionPath()
{
    return LikeExtensionInstalled() ? installedLikeExtension() : QString::fromUtf8(kBuildLikeExtension);
}

QString ShippedTemplatesFolder()
{
    const QString installed = beside(kInstalledDataFolder, QStringLiteral("templates"));
    return QFileInfo(installed).isDir() ? installed : QString::fromUtf8(kSourceTemplatesFolder);
}

QString ReadmeFile()
{
    const QString installed = beside(kInstalledDocFolder, QStringLiteral("README.md"));
    return QFileInfo(installed).isFile() ? installed : QString::fromUtf8(kSourceReadme);
}

QString UserLikeExtensionCopy()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tavrel/lib/")
         + extensionFileName();
}

bool RefreshUserLikeExtension(QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QString source = SqliteLikeExtensionPath();
    const QString copy = UserLikeExtensionCopy();
    bool read = false;
    const QByteArray content = readAll(source, &read);
    if (!read)
        return fail(QStringLiteral("cannot read %1").arg(source));
    // A missing copy and an empty source both read as an empty array, so equality alone proves
    // nothing; `present` is set by the read on the left and has to be tested after it.
    bool present = false;
    if (readAll(copy, &present) == content && present)
        return true;
    if (!QDir().mkpath(QFileInfo(copy).absolutePath()))
        return fail(QStringLiteral("cannot create the folder %1").arg(QFileInfo(copy).absolutePath()));
    // A return before commit() drops the temporary file and leaves the earlier copy as it was.
    QSaveFile file(copy);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return fail(QStringLiteral("cannot write %1: %2").arg(copy, file.errorString()));
    if (!file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(copy, file.errorString()));
    return true;
}

QString StableLikeExtension(QString *error)
{
    if (LikeExtensionInstalled())
        return installedLikeExtension();
    return RefreshUserLikeExtension(error) ? UserLikeExtensionCopy() : SqliteLikeExtensionPath();
}
