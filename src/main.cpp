#include "app/formsplash.h"
#include "app/ftavrel.h"
#include "app/shellinit.h"
#include "cards/cardregistration.h"
#include "spec/specregistration.h"

#include "db/connectionpool.h"
#include "db/odbcmessageboxes.h"
#include "docgen/prevfrm.h"
#include "reports/reportregistration.h"
#include "model/windowmessages.h"

#include <QApplication>
#include <QScreen>

// Windows of the other subsystems enter themselves into the window registry
// here, before the main window exists.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    auto *splash = new TFormSplash; // frees itself when the main window closes it
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    InitTavrelApplication(app);
    InstallODBCMessageBoxes();
    RegisterCardWindows();
    RegisterReportWindows();
    InstallDocWindows();
    RegisterSpecificationWindows();
    TExtraReceiversScope extraReceivers;

    int result = 0;
    {
        TFTavrel window;
        window.SetSplash(splash);
        if (window.RestoreSavedGeometry()) {
            window.show(); // as the user left it, maximised or not
        } else {
            // Without a window manager (Xvfb) maximising does nothing: fill the screen first.
            window.setGeometry(window.screen()->availableGeometry());
            window.showMaximized();
        }
        splash->raise();
        result = QApplication::exec();
    }
    FreeConnectionPool(); // after the windows, which give their connections back
    return result;
}
