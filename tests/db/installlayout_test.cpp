// Where the programs find their shipped files, and the per-user copy of the
// LIKE extension that data sources name when the program runs from a build
// tree.

#include "db/installlayout.h"

#include "tempodbcini.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A test program lives in the build tree: nothing is installed beside it.
TEST(InstallLayout, FromTheBuildTreeTheTreesHoldTheFiles)
{
    EXPECT_FALSE(LikeExtensionInstalled());
    const QFileInfo extension(SqliteLikeExtensionPath());
    EXPECT_TRUE(extension.isAbsolute());
    EXPECT_TRUE(extension.isFile()) << extension.filePath().toStdString();
    EXPECT_TRUE(QFileInfo(ShippedTemplatesFolder()).isDir()) << ShippedTemplatesFolder().toStdString();
    EXPECT_TRUE(QFileInfo::exists(ShippedTemplatesFolder() + QStringLiteral("/sample.tpl")));
    EXPECT_EQ(ProgramFolder(), QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath());
}

// A data source made by a program of the build tree names the per-user copy,
// which is refreshed whenever it differs from the build's extension.
TEST(InstallLayout, UserCopyFollowsTheShippedExtension)
{
    TTempOdbcIni ini; // XDG_DATA_HOME in a temporary folder
    const QString copy = UserLikeExtensionCopy();
    EXPECT_EQ(copy, ini.dataHome() + QStringLiteral("/Tavrel/lib/") + QFileInfo(SqliteLikeExtensionPath()).fileName());
    EXPECT_FALSE(QFileInfo::exists(copy));

    QString error;
    EXPECT_EQ(StableLikeExtension(&error), copy);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    const QByteArray shipped = contentOf(SqliteLikeExtensionPath());
    ASSERT_FALSE(shipped.isEmpty());
    EXPECT_EQ(contentOf(copy), shipped);
    EXPECT_TRUE(QFileInfo(copy).permissions() & QFileDevice::ReadOther);

    // A stale copy (an older build) is replaced; a current one is left alone.
    {
        QFile stale(copy);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write("an older build");
    }
    EXPECT_TRUE(RefreshUserLikeExtension(&error)) << error.toStdString();
    EXPECT_EQ(contentOf(copy), shipped);
    const QDateTime written = QFileInfo(copy).lastModified();
    EXPECT_TRUE(RefreshUserLikeExtension(&error));
    EXPECT_EQ(QFileInfo(copy).lastModified(), written);
    EXPECT_EQ(QDir(QFileInfo(copy).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(copy).fileName()});
}

// A copy that cannot be written leaves the shipped path, with the reason.
TEST(InstallLayout, UnwritableDataFolderFallsBackToTheShippedExtension)
{
    TTempOdbcIni ini;
    {
        QFile blocker(ini.dataHome() + QStringLiteral("/Tavrel"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder belongs
    }
    QString error;
    EXPECT_EQ(StableLikeExtension(&error), SqliteLikeExtensionPath());
    EXPECT_FALSE(error.isEmpty());
}
