#pragma once

#include <QString>
#include <QStringList>

// Line files in Windows-1251: read with CR, LF or CR LF ending a line,
// written with CR LF after every line.

// Splits at CR, LF and CR LF; a final line ending adds no empty line.
QStringList splitLines(const QString &text);

// Files are read from and written to regular files only (or, for writing,
// a path where nothing is yet): saving renames a new file over the target,
// which would replace a device, a pipe or a folder. False, with the reason
// in error, for anything else.
bool isRegularFileTarget(const QString &path, QString *error = nullptr);

// False when the file cannot be read (also when it is no regular file).
bool readTextLines(const QString &path, QStringList &lines);
// Writes through a temporary file, so that a failed write leaves the old
// file as it was; refuses what is no regular file. error receives the
// reason on failure.
bool writeTextLines(const QString &path, const QStringList &lines, QString *error = nullptr);
