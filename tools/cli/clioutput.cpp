/*
 * Both writers here check the path before creating anything, collect the data in a temporary file
 * beside the target and put it in place in commit(). A command must enter its input files in
 * CliInputs() first, because the check knows only what has been entered by then. Leaving scope
 * without commit(), as when an exception unwinds, drops the temporary data. TCliOutputFile hands
 * out a path for code that opens files by name, TCliTextOutput a stream.
 */
#include "clioutput.h"

#include "clicommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <sys/stat.h>

TCliInputs &CliInputs()
{
    // One list for the whole process, made on first use, so inputs entered while the session opens
    // are seen by later checks.
    static TCliInputs inputs;
    return inputs;
}

void CheckOutputPath(const QString &path)
{
    const QFileInfo info(path);
    // Comes before the exists() tests, which follow links: a dangling link would otherwise pass as
    // a new file.
    if (info.isSymLink())
        throw ECliFailure(QStringLiteral("выходной файл «%1» — символическая ссылка; укажите сам файл").arg(path));
    const QString input = CliInputs().clash(path);
    if (!input.isEmpty())
        throw ECliFailure(
            QStringLiteral("выходной файл «%1» — это входной файл «%2»; он не будет перезаписан").arg(path, input));
    if (info.exists() && !info.isFile())
        throw ECliFailure(QStringLiteral("«%1» — не обычный файл; он не будет записан").arg(path));
    if (info.exists() && !info.isWritable())
        throw ECliFailure(QStringLiteral("в файл «%1» нельзя писать").arg(path));
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        throw ECliFailure(QStringLiteral("папки «%1» нет").arg(info.absolutePath()));
    // Needed even when the target exists, since its replacement is created in this folder.
    if (!folder.isWritable())
        throw ECliFailure(QStringLiteral("в папку «%1» нельзя писать").arg(info.absolutePath()));
}

TCliOutputFile::TCliOutputFile(const QString &path) : m_path(path)
{
    CheckOutputPath(path);
    // The name is reserved by creating the file; the writer opens it again.
    QTemporaryFile reserve(QFileInfo(path).absoluteFilePath() + QStringLiteral(".XXXXXX.part"));
    // The reserving object dies with this constructor, but the name must stay taken until commit()
    // or the destructor.
    reserve.setAutoRemove(false);
    if (!reserve.open())
        throw ECliFailure(QStringLiteral("нельзя писать рядом с «%1»: %2").arg(path, reserve.errorString()));
    m_temporary = reserve.fileName();
}

TCliOutputFile::~TCliOutputFile()
{
    if (!m_committed)
        QFile::remove(m_temporary);
}

namespace {

// The process's file-creation mask, read without changing it (umask() would
// change it for every thread for a moment).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        // A blank line still holds its newline, so an empty one means the end. A mask line ending
        // in 0027 is read as octal 027.
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
    }
    return 022;
}

} // namespace

void TCliOutputFile::commit()
{
    CheckOutputPath(m_path); // the target may have changed while we wrote
    // The temporary file was made private; the result gets the permissions
    // of the file it replaces, or those of a new file.
    struct stat target;
    // With no target yet and a mask of 027, 0666 & ~027 gives 0640.
    const mode_t mode = ::stat(QFile::encodeName(m_path).constData(), &target) == 0 ? (target.st_mode & 07777)
                                                                                   : (0666 & ~currentUmask());
    ::chmod(QFile::encodeName(m_temporary).constData(), mode);
    if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_path).constData()) != 0)
        throw ECliFailure(QStringLiteral("не удалось записать «%1»: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
    m_committed = true;
}

TCliTextOutput::TCliTextOutput(const QString &path)
{
    if (path.isEmpty()) {
        m_stream = std::make_unique<QTextStream>(stdout);
    } else {
        CheckOutputPath(path);
        m_file = std::make_unique<QSaveFile>(path);
        if (!m_file->open(QIODevice::WriteOnly))
            throw ECliFailure(QStringLiteral("не удалось записать «%1»: %2").arg(path, m_file->errorString()));
        m_stream = std::make_unique<QTextStream>(m_file.get());
    }
    m_stream->setEncoding(QStringConverter::Utf8);
}

TCliTextOutput::~TCliTextOutput()
{
    // The stream goes first because its destructor may still flush into the file.
    m_stream.reset();
    if (m_file)
        m_file->cancelWriting();
}

void TCliTextOutput::commit()
{
    // Buffered text must reach the QSaveFile before it is committed.
    m_stream->flush();
    if (m_file && !m_file->commit())
        throw ECliFailure(QStringLiteral("не удалось записать «%1»: %2").arg(m_file->fileName(), m_file->errorString()));
    m_file.reset();
}
