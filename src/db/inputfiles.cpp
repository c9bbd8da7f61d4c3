/*
 * Collects the paths of input files, including a SQLite database's side files, and tells whether
 * an output path would hit one of them. Adding stores each path in several spellings; clash
 * compares spellings first, then device and inode, which also finds hard links. Only files added
 * before the call are compared.
 */
#include "inputfiles.h"

#include "odbcconnection.h"
#include "odbcstatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <sys/stat.h>

namespace {

struct TFileId
{
    dev_t device = 0;
    ino_t inode = 0;
};

std::optional<TFileId> fileId(const QString &path)
{
    struct stat status;
    // stat follows links, so a link and its target give the same pair.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return TFileId{status.st_dev, status.st_ino};
}

// The names a path is known by: as given (made absolute), in its folder with
// the links of the folder resolved, and with the file's own link resolved.
QStringList spellings(const QString &path)
{
    const QFileInfo info(path);
    QStringList names{QDir::cleanPath(info.absoluteFilePath())};
    // A missing file has no canonical path, so an output still to be created is matched through
    // its resolved folder.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        names.append(QDir(folder).filePath(info.fileName()));
    const QString resolved = info.canonicalFilePath();
    if (!resolved.isEmpty())
        names.append(resolved);
    names.removeDuplicates();
    return names;
}

} // namespace

void TInputFiles::addFile(const QString &path)
{
    for (const QString &name : spellings(path))
        if (!m_paths.contains(name))
            m_paths.append(name);
}

void TInputFiles::addDatabase(const QString &file)
{
    // The suffixes go on every spelling: when "a.db" links to "b.db" in the same folder,
    // "b.db-wal" is kept as well as "a.db-wal".
    for (const QString &name : spellings(file))
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            addFile(name + QLatin1String(suffix));
}

void TInputFiles::addDatabasesOf(TODBCConnection &connection)
{
    if (connection.Dialect().kind() != TDialect::SQLite)
        return;
    TODBCStatement statement;
    statement.setODBCConnection(&connection);
    statement.setSQLText(QStringLiteral("PRAGMA database_list"));
    statement.Open();
    for (statement.First(); !statement.Eof(); statement.Next()) {
        const QString file = statement.FieldByName(QStringLiteral("file"))->AsString();
        // In-memory and temporary databases are listed with an empty file.
        if (!file.isEmpty())
            addDatabase(file);
    }
    statement.Close();
}

QString TInputFiles::clash(const QString &output) const
{
    const QStringList outputNames = spellings(output);
    const std::optional<TFileId> outputId = fileId(output);
    for (const QString &input : m_paths) {
        if (outputNames.contains(input))
            return input;
        const std::optional<TFileId> inputId = outputId ? fileId(input) : std::nullopt;
        if (inputId && inputId->device == outputId->device && inputId->inode == outputId->inode)
            return input;
    }
    return QString();
}
