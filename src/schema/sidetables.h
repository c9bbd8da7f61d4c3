#pragma once

#include "schema/schemaddl.h"

#include <QString>
#include <QStringList>

// The side tables: what working together on one database needs beside the
// tables of the product structure, which stay exactly as they are. They are
// created with every new database and added to an existing one by
// "tavrel-initdb --upgrade"; every statement may run again harmlessly.
//
// tavrel_journal: one row per row that a write of the program inserted,
// changed or deleted (see model/journal.h), numbered by seq in the order of
// the commits.
//
// tavrel_editing: one row per card that a program holds open for change
// of an item, kept alive by the program's heartbeat (see
// model/editingmarks.h).
//
// tavrel_import_mappings: the columns a user mapped to the fields of an
// imported structure table, kept by the table's header for the next file
// with that header.
//
// tavrel_version, tavrel_version_item, tavrel_version_link: the fixed
// versions of products and assembly units, each stored whole once and never
// changed (see history/fixedversion.h).

// The side tables' names, in creation order.
QStringList SideTableNames();
// CREATE TABLE IF NOT EXISTS and CREATE INDEX IF NOT EXISTS for every side table.
QStringList CreateSideTableStatements(TDbBackend backend);
// DROP TABLE IF EXISTS for every side table.
QStringList DropSideTableStatements();
// The side tables among the given names (compared without regard to case).
QStringList SideTablesAmong(const QStringList &existing);
