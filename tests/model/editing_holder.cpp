// A second program for the tests of who is editing: opens a row for change
// as a card of another program would, says so and keeps the mark alive
// until its standard input ends (then it closes the card and ends) or it is
// killed.
//     editing_holder CONNECTION_STRING TABLE ROW_ID HEARTBEAT_MS

#include "model/editingmarks.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5)
        return 2;
    const auto marks = std::make_shared<TEditingMarks>(args[1]);
    marks->SetTiming(args[4].toInt(), EditingMarks::ExpirySeconds);
    const TEditingMark mark(marks, args[2], args[3].toLongLong());
    if (!mark.Recorded())
        return 1;
    std::printf("held\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}
