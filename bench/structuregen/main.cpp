// tavrel-genstructure: fills a SQLite file or a PostgreSQL database with a
// large product structure made at random (see structuregenerator.h).

#include "structuregenerator.h"

#include "schema/datasource.h"
#include "schema/initdb.h"

#include "db/odbcerror.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Returns 0 once the structure is written, 2 when the checks here refuse the options, before a
// database is touched, and 1 when creating or filling the database fails.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates the Tavrel tables anew and fills them with a large random product structure.\n"
        "  tavrel-genstructure --sqlite FILE [shape options]\n"
        "  tavrel-genstructure --odbc \"CONNECTION STRING\" [shape options]\n"
        "The password of the database is read from the environment variable %1.")
                                         .arg(QLatin1String(kPasswordVariable)));
    parser.addHelpOption();
    const TStructureShape defaults;
    // The value is auto because the defaults are int, double and an unsigned seed. Taking them
    // from a default TStructureShape keeps the help in step with the generator.
    const auto number = [&](const char *name, const QString &help, auto value) {
        parser.addOption({QString::fromLatin1(name), help + QStringLiteral(" (default %1).").arg(value), QStringLiteral("N")});
    };
    parser.addOption({QStringLiteral("sqlite"), QStringLiteral("SQLite database file."), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("odbc"), QStringLiteral("Connection string of an existing database."),
                      QStringLiteral("CONNECTION STRING")});
    number("items", QStringLiteral("Items of all kinds"), defaults.Items);
    number("links", QStringLiteral("Link rows"), defaults.Links);
    number("depth", QStringLiteral("Levels from the products down to the parts"), defaults.Depth);
    number("parents", QStringLiteral("Mean number of parents of an assembly unit"), defaults.ParentsPerUnit);
    number("products", QStringLiteral("Products"), defaults.Products);
    number("seed", QStringLiteral("Seed of the random choices"), defaults.Seed);
    // Handles --help and unknown options itself by ending the program, so the code below sees only
    // declared options.
    parser.process(app);
    // Equal answers mean that both or neither was given.
    if (parser.isSet(QStringLiteral("sqlite")) == parser.isSet(QStringLiteral("odbc"))) {
        std::fprintf(stderr, "tavrel-genstructure: give exactly one of --sqlite and --odbc\n");
        return 2;
    }
    // Whole numbers within what the generator counts in; --parents may be a
    // fraction.
    TStructureShape shape;
    QString problem;
    // An absent option leaves the default in place, and once a problem is set the rest is skipped,
    // so the first bad option is the one reported. The range is checked as qint64 before
    // narrowing, so the cast loses nothing; target + 0 gives the plain value type, where
    // decltype(target) would be a reference.
    const auto whole = [&](const char *name, auto &target, qint64 low, qint64 high) {
        const QString option = QString::fromLatin1(name);
        if (!parser.isSet(option) || !problem.isEmpty())
            return;
        bool valid = false;
        const qint64 value = parser.value(option).toLongLong(&valid);
        if (!valid || value < low || value > high)
            problem = QStringLiteral("--%1 takes a whole number from %2 to %3").arg(option).arg(low).arg(high);
        else
            target = decltype(target + 0)(value);
    };
    constexpr qint64 kMaxRows = 100000000;
    whole("items", shape.Items, 1, kMaxRows);
    whole("links", shape.Links, 1, kMaxRows);
    whole("depth", shape.Depth, 3, kMaxRows);
    whole("products", shape.Products, 1, kMaxRows);
    // The upper bound is the largest 32-bit unsigned value, the range of Seed.
    whole("seed", shape.Seed, 0, 4294967295LL);
    if (problem.isEmpty() && parser.isSet(QStringLiteral("parents"))) {
        bool valid = false;
        shape.ParentsPerUnit = parser.value(QStringLiteral("parents")).toDouble(&valid);
        // Negated as a whole so that NaN, for which both comparisons are false, is refused too.
        if (!valid || !(shape.ParentsPerUnit >= 1 && shape.ParentsPerUnit <= kMaxRows))
            problem = QStringLiteral("--parents takes a number from 1 to %1").arg(kMaxRows);
    }
    // Values can be in range one by one and still not fit together, for example 4 items with the
    // default 10 products.
    if (problem.isEmpty())
        problem = ShapeProblem(shape);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "tavrel-genstructure: %s\n", problem.toUtf8().constData());
        return 2;
    }
    try {
        const TGeneratedStructure made = GenerateStructure(shape, parser.value(QStringLiteral("sqlite")),
                                                           WithPasswordFromEnvironment(parser.value(QStringLiteral("odbc"))));
        std::printf("%s\n", made.summary().toUtf8().constData());
        return 0;
    } catch (const EInitDbError &error) {
        std::fprintf(stderr, "tavrel-genstructure: %s\n", error.message().toUtf8().constData());
    } catch (const EODBCException &error) {
        // ODBC messages can hold line breaks; simplified() folds them so that the error stays on
        // one line.
        std::fprintf(stderr, "tavrel-genstructure: %s\n", error.message().simplified().toUtf8().constData());
    }
    return 1;
}
