#pragma once

#include <QString>

#include <functional>

class QWidget;

// The quick creation of a data source for a database file. The program's
// "Access" data sources are SQLite3 data sources on this platform: a user
// data source for the SQLite3 driver with the keys that tavrel-initdb
// writes (WAL journal, busy time-out, the LIKE extension).

// Creates the user data source `name` for the database `file`, or replaces
// the one of that name. The new one is written under a name of its own
// first, so that a failure to write leaves an existing data source as it
// was. False with a one-line reason in `error`.
bool CreateAccessDataSource(const QString &name, const QString &file, QString *error = nullptr);

// A missing or empty file: a database that still needs its tables.
bool DatabaseFileIsNew(const QString &file);

// Creates the tables of the program's schema in the SQLite file; false with
// a one-line reason in `error`. The ODBC layer knows no schema: the shell
// installs the creator (InitTavrelApplication), and without one the quick
// creation makes the data source only.
using TQuickSchemaCreator = std::function<bool(const QString &file, QString *error)>;
void SetQuickSchemaCreator(TQuickSchemaCreator creator);

// The command "Создать источник данных (быстро)": the dialog, the question
// before an existing data source is replaced, the data source, and for a
// new or empty file the offer to create the tables in it. Returns the name
// of the data source made, empty when none was.
QString RunQuickDataSourceCreation(QWidget *parent = nullptr);
