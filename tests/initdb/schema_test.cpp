// The schema as the databases hold it: every table and column, the column
// types the drivers report, generated keys, indexes, Unicode text.

#include "dbtest.h"
#include "testsession.h"

#include "model/schemanames.h"
#include "schema/schemaddl.h"

#include <gtest/gtest.h>

#include <sqlext.h>

namespace {

// Checks the created tables through the ODBC driver against two descriptions: the names the
// program uses, gathered by expectedTables(), and the definitions in SchemaTables(). Column names
// and types are read from queries that return no rows; keys, defaults, text and dates are tested
// by writing rows and reading them back. Several tests select without a WHERE clause and expect
// just their own row, so the tables they write to must start out empty. The fixture adds nothing
// to DbTest.
class SchemaTest : public DbTest
{
};

// The tables and their columns as the program reads them.
QList<std::pair<QString, QStringList>> expectedTables()
{
    // Item and link tables come from the Schema helpers, so a new kind enters the list by itself.
    // The tables appended by name below have to be kept in step by hand.
    QList<std::pair<QString, QStringList>> tables;
    for (TItemKind kind : Schema::AllKinds())
        tables.append({Schema::TableName(kind), Schema::ItemColumns(kind)});
    for (const QString &link : Schema::LinkTableNames())
        tables.append({link, Schema::LinkColumns()});
    tables.append({"Peoples", {"id", "f_name", "l_name", "s_name", "logname"}});
    tables.append({"Type_blank", {"id", "named"}});
    tables.append({"storage", {"rus_name", "eng_name"}});
    tables.append({"vqb_query", {"id_vqb_query", "vqb_query_name", "vqb_query_type"}});
    tables.append({"vqb_object", {"id_vqb_object", "vqb_table_name", "vqb_select", "vqb_object_name"}});
    tables.append({"vqb_query_object", {"id_vqb_query", "id_vqb_object"}});
    tables.append({"vqb_field", {"id_vqb_field", "id_vqb_object", "vqb_field_name", "vqb_column_name",
                                 "id_vqb_field_link", "id_vqb_datatype", "vqb_datatype_length"}});
    tables.append({"vqb_datatype", {"id_vqb_datatype", "vqb_datatype_sql"}});
    tables.append({"vqb_query_field", {"id_vqb_query", "id_vqb_field", "field_out", "field_sort"}});
    tables.append({"vqb_link", {"id_vqb_field_primary", "id_vqb_field_foreign", "primary_all", "foreign_all"}});
    tables.append({"vqb_oper_ver_list", {"id_vqb_oper_ver_list", "id_vqb_query"}});
    tables.append({"vqb_oper_hor_list", {"id_vqb_oper_hor_list", "id_vqb_oper_ver_list"}});
    tables.append({"vqb_query_oper", {"id_vqb_oper_hor_list", "id_vqb_field", "id_vqb_oper", "id_vqb_field_right",
                                      "vqb_field_right"}});
    tables.append({"vqb_oper", {"id_vqb_oper", "vqb_oper_sql"}});
    tables.append({"vqb_variable", {"id_vqb_variable", "vqb_variable_name", "id_vqb_object", "id_vqb_datatype"}});
    tables.append({"vqb_query_variable", {"id_vqb_query_variable", "vqb_query_variable_name", "id_vqb_query",
                                          "id_vqb_datatype"}});
    return tables;
}

// Takes the list by value, so the caller's copy keeps its spelling. It is applied to both sides of
// the comparison: case is ignored, order is not.
QStringList lower(QStringList names)
{
    for (QString &name : names)
        name = name.toLower();
    return names;
}

TEST_P(SchemaTest, HoldsEveryTableWithExactlyItsColumns)
{
    TTestSession session(connectionString());
    const auto tables = expectedTables();
    // Catches a table that was dropped from or added to the list; a missing one would otherwise
    // just go unchecked.
    EXPECT_EQ(tables.size(), 35);
    // Both queries use WHERE 1 = 0, which returns no rows but still describes the result columns,
    // so the check works on empty tables.
    for (const auto &[table, columns] : tables) {
        SCOPED_TRACE(table.toStdString());
        // The program's own spelling must be accepted...
        EXPECT_NO_THROW(session.columnNames("SELECT " + columns.join(", ") + " FROM " + table + " WHERE 1 = 0"));
        // ...and nothing more is there. PostgreSQL reports names in lower case.
        EXPECT_EQ(lower(session.columnNames("SELECT * FROM " + table + " WHERE 1 = 0")), lower(columns));
    }
}

// Short text columns stay VARCHAR (bound in blocks); paths and notes may be
// long varchar, bound with their fixed buffer.
TEST_P(SchemaTest, DriversReportTheDeclaredColumnTypes)
{
    TTestSession session(connectionString());
    for (const TTableDef &table : SchemaTables()) {
        const QList<int> types = session.columnTypes("SELECT * FROM " + table.name + " WHERE 1 = 0");
        // The loop pairs reported types with declared columns by position, so a difference in
        // number has to stop the test before anything is indexed.
        ASSERT_EQ(types.size(), table.columns.size());
        for (qsizetype i = 0; i < types.size(); ++i) {
            const TColumnDef &column = table.columns[i];
            SCOPED_TRACE((table.name + "." + column.name).toStdString());
            switch (column.type) {
            case TColumnType::Text:
            case TColumnType::Name:
                // Drivers differ in reporting Unicode text as the narrow or the wide type, so
                // either is accepted. A long type is not.
                EXPECT_TRUE(types[i] == SQL_VARCHAR || types[i] == SQL_WVARCHAR) << types[i];
                break;
            case TColumnType::Note:
            case TColumnType::LongText:
                EXPECT_TRUE(types[i] == SQL_LONGVARCHAR || types[i] == SQL_WLONGVARCHAR || types[i] == SQL_VARCHAR
                            || types[i] == SQL_WVARCHAR)
                    << types[i];
                break;
            // SQL_DATE is the ODBC 2 code for a date and SQL_TYPE_DATE the ODBC 3 one.
            case TColumnType::Date: EXPECT_TRUE(types[i] == SQL_TYPE_DATE || types[i] == SQL_DATE) << types[i]; break;
            // Keys and the other remaining types must be plain integers. A new TColumnType lands
            // here until it gets a case of its own.
            default: EXPECT_EQ(types[i], SQL_INTEGER); break;
            }
        }
    }
}

// A new key is larger than every key the table ever had, also after the
// largest row was deleted (the program reads a new key back as MAX(id)).
TEST_P(SchemaTest, KeysAscendAndAreNeverReused)
{
    TTestSession session(connectionString());
    for (const TTableDef &table : SchemaTables()) {
        // Only tables that begin with a generated key are tested.
        if (table.columns.first().type != TColumnType::Key)
            continue;
        SCOPED_TRACE(table.name.toStdString());
        const QString key = table.columns.first().name;
        // The insert must leave the key out so that the database generates it, and therefore names
        // the second column instead. A table with a key needs at least two columns for this.
        const TColumnDef &other = table.columns.at(1);
        const QString value = other.type == TColumnType::Text || other.type == TColumnType::Name
                || other.type == TColumnType::LongText || other.type == TColumnType::Note
            ? QStringLiteral("'x'")
            : QStringLiteral("7");
        const QString insert = "INSERT INTO " + table.name + " (" + other.name + ") VALUES (" + value + ")";
        const QString maxKey = "SELECT MAX(" + key + ") FROM " + table.name;
        // Two rows, so that one is left after the deletion. With keys 1 and 2, deleting 2 leaves a
        // maximum of 1; a generator that takes the maximum plus one would hand out 2 again, while
        // the test demands at least 3.
        session.exec(insert);
        session.exec(insert);
        const int second = session.intValue(maxKey);
        EXPECT_GT(second, 1);
        session.exec("DELETE FROM " + table.name + " WHERE " + key + " = " + QString::number(second));
        session.exec(insert);
        EXPECT_GT(session.intValue(maxKey), second);
    }
}

TEST_P(SchemaTest, DefaultsFillColumnsThatAnInsertLeavesOut)
{
    TTestSession session(connectionString());
    // The automatic documentation link names only parent, child and num.
    session.exec("INSERT INTO CE_Documents_tree (id_parent, id_child, num) VALUES (1, 2, 1)");
    EXPECT_EQ(session.rows("SELECT num, zone, position FROM CE_Documents_tree"), QList<QStringList>({{"1", "", "0"}}));
    session.exec("INSERT INTO Standartes (cipher, named, author) VALUES ('', 'Болт', 0)");
    EXPECT_EQ(session.rows("SELECT format, FileName, description FROM Standartes"),
              QList<QStringList>({{"", "", ""}}));
    session.exec("INSERT INTO Detailes (named) VALUES ('Вал')");
    // The insert gives only a name, so all six numbers come from the column defaults.
    EXPECT_EQ(session.rows("SELECT author, auditor, checker, supervisor, pages, isClosed FROM Detailes"),
              QList<QStringList>({{"0", "0", "0", "0", "0", "0"}}));
    // isNull() is needed because Qt treats a null string and an empty one as equal in a
    // comparison.
    EXPECT_TRUE(session.value("SELECT fdate FROM Detailes").isNull());
}

TEST_P(SchemaTest, TextRoundTripsUnchanged)
{
    TTestSession session(connectionString());
    const QStringList texts = {
        "Болт М10-6gx40.58.019 ГОСТ 7798-70",
        "Ёлка, ёж; Straße — «кавычки» 'одинарные' и \"двойные\"",
        QString(255, QChar(0x0401)), // the longest text a column takes: 255 characters, 510 bytes
    };
    for (const QString &text : texts) {
        QString quoted = text;
        // A quote inside an SQL literal is written twice. Only the statement uses the doubled
        // form; the value read back is compared with the original text.
        quoted.replace("'", "''");
        // Leaves a single row for each text, so the SELECT without a condition returns the one
        // just written.
        session.exec("DELETE FROM Materiales");
        session.exec("INSERT INTO Materiales (cipher, named) VALUES ('', '" + quoted + "')");
        EXPECT_EQ(session.value("SELECT named FROM Materiales"), text);
        // Here the database does the comparing: the text must also be found when it is used as a
        // search condition.
        EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM Materiales WHERE named = '" + quoted + "'"), 1);
    }
}

TEST_P(SchemaTest, DateColumnTakesDatesAndNull)
{
    TTestSession session(connectionString());
    session.exec("INSERT INTO Izdelie (cipher, fdate) VALUES ('A', '2024-01-31')");
    session.exec("INSERT INTO Izdelie (cipher, fdate) VALUES ('B', NULL)");
    EXPECT_EQ(session.value("SELECT cipher FROM Izdelie WHERE fdate = '2024-01-31'"), "A");
    // The range crosses the end of a month. SQLite can compare such dates as text because year,
    // month and day stand in that order. Row B stays out, since a comparison with NULL is never
    // true.
    EXPECT_EQ(session.value("SELECT cipher FROM Izdelie WHERE fdate > '2024-01-30' AND fdate < '2024-02-01'"), "A");
    EXPECT_TRUE(session.value("SELECT fdate FROM Izdelie WHERE cipher = 'B'").isNull());
}

TEST_P(SchemaTest, LinkTablesAreIndexedByParentAndChild)
{
    TTestSession session(connectionString());
    // PostgreSQL stores unquoted names in lower case, hence lower(), and lists the unique index
    // behind a primary key too, which the UNIQUE filter removes. In the SQLite query the table
    // name must match in case.
    const QString query = backend() == TDbBackend::SQLite
        ? "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '%1'"
        : "SELECT indexname FROM pg_indexes WHERE tablename = lower('%1') AND indexdef NOT LIKE '%UNIQUE%'";
    for (const QString &link : Schema::LinkTableNames()) {
        QStringList names;
        for (const QStringList &row : session.rows(query.arg(link)))
            names.append(row.first().toLower());
        // The catalogue promises no order. Once sorted, the _id_child index comes before the
        // _id_parent one, as in the expected list.
        names.sort();
        EXPECT_EQ(names, QStringList({"ix_" + link.toLower() + "_id_child", "ix_" + link.toLower() + "_id_parent"}))
            << link.toStdString();
    }
}

TAVREL_DB_TEST_SUITE(SchemaTest);

} // namespace
