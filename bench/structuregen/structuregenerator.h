#pragma once

#include <QString>

#include <cstdint>

// Large product structures for benchmarks: products on top, assembly units
// on the levels below, each used in several parents of the level above, and
// details, standard parts and materials hung below the units, every link
// with a quantity above 1. Made at random from a seed, the same seed giving
// the same structure.
struct TStructureShape
{
    int Items = 50000;          // rows of the item tables together
    int Links = 200000;         // rows of the link tables together
    int Depth = 10;             // products at 1, assembly units at 2 .. Depth-1, parts down to Depth
    double ParentsPerUnit = 3;  // the mean number of parents of an assembly unit
    int Products = 10;
    double UnitShare = 0.2;     // of the items
    int MaxQuantity = 4;        // quantities 2 .. MaxQuantity
    std::uint32_t Seed = 17;
};

struct TGeneratedStructure
{
    QString ConnectionString; // of the filled database
    int Products = 0, Units = 0, Details = 0, Standards = 0, Materials = 0;
    int Links = 0;
    // A product, and a detail on the deepest level of units, for the walks.
    int FirstProduct = 1;
    int DeepDetail = 1;

    QString summary() const;
};

// Why the generator cannot make `shape`, empty when it can: every level of
// assembly units needs a unit, the parts at least three items, and the links
// of the units to their parents must fit into the links asked for.
QString ShapeProblem(const TStructureShape &shape);

// Creates the schema anew (dropping the tables the database holds) in a
// SQLite file or in the database a connection string names, and fills it in
// one transaction. EInitDbError or EODBCError on failure, EInitDbError for a
// shape it cannot make.
TGeneratedStructure GenerateStructure(const TStructureShape &shape, const QString &sqliteFile,
                                      const QString &connectionString = {});
