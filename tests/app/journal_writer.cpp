// A second program for the tests of working together: renames one detail
// through its record, as a card of another program would.
//     journal_writer CONNECTION_STRING DETAIL_ID NEW_NAME

#include "model/itemkinds.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4)
        return 2;
    try {
        TDetailOne detail(args[1]);
        detail.id.Assign(args[2].toInt());
        detail.named.SetValue(args[3]);
        detail.Update();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
