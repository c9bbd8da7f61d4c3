// The SQLite LIKE extension: letter case ignored beyond ASCII, '%' and '_'
// over characters, ESCAPE; straight through sqlite3 and through the driver.

#include "testdatabase.h"
#include "testsession.h"

#include "schema/datasource.h"
#include "db/odbcerror.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QProcess>

#include <optional>

namespace {

struct LikeCase
{
    const char *text;
    const char *pattern;
    const char *escape; // nullptr: no ESCAPE clause
    int expected;
};

const LikeCase kCases[] = {
    {"БОЛТ", "%олт%", nullptr, 1},
    {"Болт М10-6gx40", "%м10-6GX%", nullptr, 1},
    {"Ёлка", "ёЛКА", nullptr, 1},
    {"ЁЖ", "еж", nullptr, 0}, // Ё and Е are different letters
    {"ЎІЇЄҐ", "ўіїєґ", nullptr, 1},
    {"ÀÉÎÕÜÇÑ", "àéîõüçñ", nullptr, 1},
    {"Ÿ", "ÿ", nullptr, 1},
    {"ĄĆĘŁŃŚŹŻ", "ąćęłńśźż", nullptr, 1},
    {"ΑΒΓΔ", "αβγδ", nullptr, 1},
    {"Straße", "STRASSE", nullptr, 0}, // no multi-letter folding
    {"abc", "A_C", nullptr, 1},
    {"жук", "Ж_К", nullptr, 1},
    {"жк", "ж_к", nullptr, 0},
    {"ж", "_", nullptr, 1},  // one character of two bytes
    {"жж", "_", nullptr, 0},
    {"€", "_", nullptr, 1},  // three bytes
    {"😀", "_", nullptr, 1}, // four bytes
    {"Ёё", "__", nullptr, 1},
    {"Шайба 10 65Г", "ш%г", nullptr, 1},
    {"Шайба 10 65Г", "%1_ 6%", nullptr, 1},
    {"", "%", nullptr, 1},
    {"", "_", nullptr, 0},
    {"x", "", nullptr, 0},
    {"aXbXc", "%x%x%", nullptr, 1},
    {"aXbXc", "%x%x%x%", nullptr, 0},
    {"50%", "50\\%", "\\", 1},
    {"500", "50\\%", "\\", 0},
    {"a_b", "a\\_b", "\\", 1},
    {"axb", "a\\_b", "\\", 0},
    {"Ж%", "жЖ%", "Ж", 1},  // the escape is any one character, compared exactly
    {"жжАБВ", "жж%", "Ж", 1},
    {"a\\", "a\\", "\\", 0}, // an escape at the end matches nothing
    {"a%b", "a%%b", "%", 1}, // escape may be % itself
    {"axb", "a%%b", "%", 0},
};

// sqlite3 directly, with the extension loaded.
class SqliteLike
{
public:
    SqliteLike()
    {
        sqlite3_open(":memory:", &m_db);
        sqlite3_enable_load_extension(m_db, 1);
        char *error = nullptr;
        if (sqlite3_load_extension(m_db, SqliteLikeExtensionPath().toUtf8().constData(), nullptr, &error)
            != SQLITE_OK) {
            m_loadError = error ? error : "unknown";
            sqlite3_free(error);
        }
    }
    ~SqliteLike() { sqlite3_close(m_db); }

    const std::string &loadError() const { return m_loadError; }

    // 1, 0, -1 for NULL; nullopt with the message on an error.
    std::optional<int> eval(const std::string &sql, std::string *error = nullptr)
    {
        sqlite3_stmt *statement = nullptr;
        std::optional<int> result;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW) {
            result = sqlite3_column_type(statement, 0) == SQLITE_NULL ? -1 : sqlite3_column_int(statement, 0);
        } else if (error) {
            *error = sqlite3_errmsg(m_db);
        }
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3 *m_db = nullptr;
    std::string m_loadError;
};

std::string literal(const char *text)
{
    std::string out = "'";
    for (const char *p = text; *p; ++p)
        out += *p == '\'' ? std::string("''") : std::string(1, *p);
    return out + "'";
}

std::string likeSql(const LikeCase &c)
{
    std::string sql = "SELECT " + literal(c.text) + " LIKE " + literal(c.pattern);
    if (c.escape)
        sql += std::string(" ESCAPE ") + literal(c.escape);
    return sql;
}

TEST(SqliteLike, FoldsCaseOverUnicodeThroughSqlite3)
{
    SqliteLike db;
    ASSERT_EQ(db.loadError(), "");
    for (const LikeCase &c : kCases) {
        const std::string sql = likeSql(c);
        EXPECT_EQ(db.eval(sql), c.expected) << sql;
        // The function form takes the pattern first.
        std::string call = std::string("SELECT like(") + literal(c.pattern) + ", " + literal(c.text);
        call += c.escape ? std::string(", ") + literal(c.escape) + ")" : std::string(")");
        EXPECT_EQ(db.eval(call), c.expected) << call;
    }
}

TEST(SqliteLike, NullsEscapesAndHardPatterns)
{
    SqliteLike db;
    ASSERT_EQ(db.loadError(), "");
    EXPECT_EQ(db.eval("SELECT NULL LIKE 'a'"), -1);
    EXPECT_EQ(db.eval("SELECT 'a' LIKE NULL"), -1);
    EXPECT_EQ(db.eval("SELECT 'a' LIKE 'a' ESCAPE NULL"), -1);
    EXPECT_EQ(db.eval("SELECT 12345 LIKE '%23%'"), 1); // numbers compare as their text
    std::string error;
    EXPECT_FALSE(db.eval("SELECT 'a' LIKE 'a' ESCAPE 'ab'", &error).has_value());
    EXPECT_NE(error.find("ESCAPE"), std::string::npos) << error;
    EXPECT_FALSE(db.eval("SELECT 'a' LIKE 'a' ESCAPE ''", &error).has_value());
    // Many '%' against a long text that almost matches: must end at once.
    EXPECT_EQ(db.eval("SELECT substr(replace(hex(zeroblob(5000)), '00', 'ёё'), 1, 10000) LIKE "
                      "'%ё%ё%ё%ё%ё%ё%ё%ё%ё%ё%ё%ё%x'"),
              0);
    // Malformed UTF-8 still compares byte by byte.
    EXPECT_EQ(db.eval("SELECT CAST(x'C3' AS TEXT) LIKE CAST(x'C3' AS TEXT)"), 1);
    EXPECT_EQ(db.eval("SELECT CAST(x'C3' AS TEXT) LIKE '_'"), 1);
}

// The same table through the SQLite3 ODBC driver, which loads the extension
// from LoadExt= of the connection string.
TEST(SqliteLike, DriverLoadsTheExtensionFromTheConnectionString)
{
    TTestDatabase database(TDbBackend::SQLite, TTestContent::Empty);
    ASSERT_TRUE(database.connectionString().contains("LoadExt=" + SqliteLikeExtensionPath()));
    TTestSession session(database.connectionString());
    EXPECT_EQ(session.value("SELECT 1 WHERE 'БОЛТ' LIKE '%олт%'"), "1");
    for (const LikeCase &c : kCases) {
        const std::string sql = likeSql(c);
        // The driver's wide-character path breaks characters outside the
        // Basic Multilingual Plane (surrogate pairs) before SQLite sees them.
        if (sql.find('\xF0') != std::string::npos)
            continue;
        EXPECT_EQ(session.intValue(QString::fromStdString(sql)), c.expected) << sql;
    }
    EXPECT_THROW(session.value("SELECT 'a' LIKE 'a' ESCAPE 'ab'"), EODBCError);
}

TEST(SqliteLike, WithoutTheExtensionCyrillicCaseCounts)
{
    // Shows what the extension is for: the driver's own LIKE folds ASCII only.
    TTestDatabase database(TDbBackend::SQLite, TTestContent::Empty);
    TTestSession session(SqliteConnectionString(database.name()).replace("LoadExt=", "NoLoadExt="));
    EXPECT_EQ(session.intValue("SELECT 'БОЛТ' LIKE '%олт%'"), 0);
    EXPECT_EQ(session.intValue("SELECT 'BOLT' LIKE '%olt%'"), 1);
}

} // namespace

// The module names the C library among the libraries it needs, as a shared
// object in a Debian package must (lintian: library-not-linked-against-libc),
// and nothing of C++.
TEST(SqliteLike, TheModuleNeedsTheCLibraryAndNoCxxLibrary)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), SqliteLikeExtensionPath()});
    ASSERT_TRUE(readelf.waitForFinished(60000));
    ASSERT_EQ(readelf.exitCode(), 0) << readelf.readAllStandardError().toStdString();
    const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());
    EXPECT_TRUE(dynamic.contains(QStringLiteral("Shared library: [libc.so.6]"))) << dynamic.toStdString();
    EXPECT_FALSE(dynamic.contains(QStringLiteral("Shared library: [libstdc++"))) << dynamic.toStdString();
}
