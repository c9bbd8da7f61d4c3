#pragma once

#include <QString>
#include <QStringList>

// Line files in Windows-1251: read with CR, LF or CR LF ending a line,
// written with CR LF after every line.

// Splits at CR, LF and CR LF; a final line ending adds no empty line.
QStringList splitLines(const QString &text);

// False when the file cannot be read.
bool readTextLines(const QString &path, QStringList &lines);
// Writes through a temporary file, so that a failed write leaves the old
// file as it was. error receives the reason on failure.
bool writeTextLines(const QString &path, const QStringList &lines, QString *error = nullptr);
