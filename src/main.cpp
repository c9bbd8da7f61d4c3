#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrel"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tavrel"));
    window.resize(1024, 700);
    window.show();
    return QApplication::exec();
}
