#pragma once

#include <QString>

#include <functional>

class QWidget;

// Saving a window's list as a CSV file.

// Asks where to save (a title, a suggested name); empty when cancelled.
// Replaceable by tests.
std::function<QString(QWidget *parent, const QString &title, const QString &suggested)> &AskCsvFilePath();
// Writes the text (UTF-8) whole or not at all; false, after telling the
// user the file and the reason, when it cannot be written.
bool SaveCsvFile(QWidget *window, const QString &path, const QString &text);
