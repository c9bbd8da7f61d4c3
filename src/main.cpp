#include "app/formsplash.h"
#include "app/ftavrel.h"
#include "app/shellinit.h"
#include "app/startupstamp.h"
#include "cards/cardregistration.h"
#include "spec/specregistration.h"

#include "db/connectionpool.h"
#include "db/odbcmessageboxes.h"
#include "docgen/docwindows.h"
#include "history/historyregistration.h"
#include "reports/reportregistration.h"
#include "exchange/exchangeregistration.h"
#include "documents/documentsregistration.h"
#include "model/windowmessages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>

#include <cstdio>
#include <cstring>

namespace {

// `tavrel --help`: the text the manual page tavrel(1) is made from, printed
// before any window or display exists.
constexpr char kProgramHelp[] =
    "Использование: tavrel [параметры]\n"
    "Tavrel ведёт состав изделий конструкторского отдела в базе данных, доступной через ODBC: в файле SQLite "
    "или на сервере PostgreSQL. Главное окно показывает дерево изделий и сборочных единиц; из него открываются "
    "карточки ДСЕ, спецификации на стандартных листах, расчёт входимости, сводная ведомость, применяемость и "
    "документы по шаблонам.\n"
    "\n"
    "Через две секунды после запуска программа подключается к источнику данных прошлого сеанса, а если его нет, "
    "к «Tavrel Demo»; другой источник данных выбирает команда «Выбрать соединение». Пароль не хранится. Работа "
    "без окон — tavrel-cli, новая база данных — tavrel-initdb.\n"
    "\n"
    "Параметры:\n"
    "  -h, --help  Показывает эту справку.\n"
    "\n"
    "Остальные параметры — стандартные параметры Qt, например -platform offscreen или -style Fusion.\n"
    "\n"
    "Файлы:\n"
    "  ~/.config/Tavrel/Tavrel.ini  Настройки: источник данных и пользователь прошлого сеанса.\n"
    "  ~/.odbc.ini  Пользовательские источники данных ODBC.\n"
    "  ~/.local/share/Tavrel  Демонстрационная база данных и копия расширения LIKE для SQLite.\n"
    "  /usr/share/tavrel/templates  Шаблоны документов.\n";

bool asksForHelp(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

} // namespace

// Windows of the other subsystems enter themselves into the window registry
// here, before the main window exists.
int main(int argc, char *argv[])
{
    if (asksForHelp(argc, argv)) {
        std::fputs(kProgramHelp, stdout);
        return 0;
    }
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication app(argc, argv);

    auto *splash = new TFormSplash; // frees itself when the main window closes it
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    InitTavrelApplication(app);
    InstallODBCMessageBoxes();
    RegisterCardWindows();
    RegisterReportWindows();
    RegisterExchangeWindows();
    RegisterHistoryWindows();
    RegisterDocumentWindows();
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
        WatchStartupIfAsked(window, sinceMain);
        result = QApplication::exec();
    }
    FreeConnectionPool(); // after the windows, which give their connections back
    return result;
}
