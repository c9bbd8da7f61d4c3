#pragma once

class QApplication;

// Prepares the application object for the shell, before any window exists:
// the application title, the settings file (INI in the user's
// configuration folder), Russian for display (numbers are still written and
// read in the C locale), Qt's own texts in Russian when they are installed,
// the busy cursor of the model's short queries, and the schema creation of
// the quick data-source dialog.
void InitTavrelApplication(QApplication &app);
