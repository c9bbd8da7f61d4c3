#pragma once

#include "db/inputfiles.h"
#include "db/textfunctions.h" // CsvField, CsvLine

#include <QString>
#include <QStringList>

#include <memory>

class QSaveFile;
class QTextStream;

// Output files of tavrel-cli. A named file appears, or is replaced, only
// when the command has finished writing it: a failed command leaves no
// half-written file and keeps an older one as it was. Only regular files
// (or new files in an existing folder) are written, never a symbolic link
// and never a file the command reads.

// The files a command reads: no output may be one of them, by name or
// through a link (the same device and inode).
using TCliInputs = TInputFiles;

// The inputs of the running command.
TCliInputs &CliInputs();

// Raises ECliFailure when `path` cannot be an output file.
void CheckOutputPath(const QString &path);

// A file written by other code (a PDF printer, say) under a temporary name
// beside the target, which commit() renames over the target. Without
// commit() the temporary file is removed.
class TCliOutputFile
{
public:
    explicit TCliOutputFile(const QString &path);
    ~TCliOutputFile();
    TCliOutputFile(const TCliOutputFile &) = delete;
    TCliOutputFile &operator=(const TCliOutputFile &) = delete;

    // Where the writer writes.
    const QString &temporaryPath() const { return m_temporary; }
    const QString &path() const { return m_path; }
    void commit();

private:
    QString m_path;
    QString m_temporary;
    bool m_committed = false;
};

// Text output (UTF-8) to a named file or, when the name is empty, to
// standard output.
class TCliTextOutput
{
public:
    explicit TCliTextOutput(const QString &path);
    ~TCliTextOutput();

    QTextStream &stream() { return *m_stream; }
    // Finishes the file; standard output is only flushed.
    void commit();

private:
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QTextStream> m_stream;
};

