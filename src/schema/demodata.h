#pragma once

#include "schema/schemaddl.h"

#include <QString>
#include <QStringList>

// The demo structure: two centrifugal pump units and a booster station built
// from the same pumps, with their assembly units down to the fourth level,
// details, standard parts, materials, purchased items, documentation and
// the people who signed them.

struct TDemoSummary
{
    int products = 0;
    int assemblies = 0;
    int details = 0;
    int standards = 0;
    int materials = 0;
    int purchased = 0;
    int documents = 0;
    int links = 0;
    int people = 0;
};

// INSERT statements (one per table, several rows each) for an empty schema;
// keys are written explicitly, and on PostgreSQL the identity sequences are
// moved past them afterwards.
QStringList DemoStatements(TDbBackend backend);
TDemoSummary DemoSummary();
