#pragma once

#include <QString>
#include <QStringList>

class TODBCConnection;

// The files a piece of work reads, so that none of its outputs overwrites
// one of them: an output clashes with an input of the same name, also
// spelled through a link of its folder or of the file, or with the same
// file under another name (the same device and inode).
class TInputFiles
{
public:
    // A file read as it is (a template, a drawing).
    void addFile(const QString &path);
    // A SQLite database: the file and the journal files beside it
    // ("-wal", "-shm", "-journal"), also those that do not exist yet.
    void addDatabase(const QString &file);
    // The files of the SQLite databases the connection has open, as SQLite
    // itself names them (also when a data source names the file); nothing
    // on another server.
    void addDatabasesOf(TODBCConnection &connection);
    // The input that `output` would overwrite, empty when none.
    QString clash(const QString &output) const;

private:
    QStringList m_paths;
};
