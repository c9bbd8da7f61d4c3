#include "shellinit.h"

#include "appconstants.h"
#include "settings.h"

#include "db/quickdatasource.h"
#include "model/busycursor.h"
#include "model/qtrussian.h"

#include "schema/initdb.h"

#include <QApplication>
#include <QLocale>
#include <QSettings>

void InitTavrelApplication(QApplication &app)
{
    // No display name: the window system would append it to every caption
    // (" — Tavrel"), and captions are exactly the windows' own.
    QApplication::setApplicationName(App::kTitle);
    QApplication::setOrganizationName(TTavrelSettings::kOrganization);
    QApplication::setApplicationVersion(App::kVersion);
    // The installed desktop entry, tavrel.desktop, for the shell's icon and grouping.
    QApplication::setDesktopFileName(QStringLiteral("tavrel"));
    QSettings::setDefaultFormat(QSettings::IniFormat);

    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    InstallQtRussianTranslation(app);

    SetBusyCursorHook([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    SetQuickSchemaCreator(CreateSqliteSchema);
}
