#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1251, the code page of template and document files. Qt's own
// converters lack it without ICU, so the table is kept here.
//
// Every byte reads as one character and writes back as the same byte, the
// one unassigned byte 0x98 included (it reads as U+0098), so a file read and
// written again is byte-exact. Characters outside the code page are written
// as "?".
QString fromCp1251(QByteArrayView bytes);
QByteArray toCp1251(QStringView text);

// True when every character of the text has a byte in the code page.
bool fitsCp1251(QStringView text);
