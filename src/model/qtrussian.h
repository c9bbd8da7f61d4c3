#pragma once

#include <QString>

class QCoreApplication;

// Qt's own texts (standard buttons and dialogs, the command-line parser's
// "Использование:", "Параметры:" and its error messages) in Russian, from
// Qt's translation (package qt6-translations-l10n) when it is installed.
// Neither the process locale nor the default QLocale changes.
void InstallQtRussianTranslation(QCoreApplication &app);

// A sentence of Qt's (the parser's "Неизвестный параметр «x».") as the head
// of a longer line: without its closing full stop.
QString WithoutFullStop(const QString &sentence);
