// tavrel-cli replace and remove run as a program: the preview of --dry-run
// writes nothing, a change is written whole, and every refusal exits with
// status 1, one line on standard error and every row as it was; a wrong use
// exits with 2.

#include "programrun.h"
#include "testdatabase.h"
#include "testsession.h"

#include <gtest/gtest.h>

namespace {

// P ─2→ A, A ─3→ D [Б1, 5], A ─1→ N, B ─4→ D; P ─1→ B.
class ReplaceCliTest : public ::testing::Test
{
protected:
    // The session opens the database that the member before it has just made, so `database` must
    // stay declared ahead of `db`. Each test gets this tree afresh.
    ReplaceCliTest() : database(TDbBackend::SQLite), db(database.connectionString())
    {
        P = item("Izdelie", "ИЗД.1", "Насос");
        A = item("CE", "СБ.1", "Корпус");
        B = item("CE", "СБ.2", "Рама");
        D = item("Detailes", "Д-1", "Вал");
        N = item("Detailes", "Д-2", "Вал новый");
        link("Izdelie_CE_tree", P, A, 2);
        link("Izdelie_CE_tree", P, B, 1);
        link("CE_Detailes_tree", A, D, 3);
        // No WHERE is needed because A→D is the only row of the table yet. Moved below the next
        // link, the statement would also give A→N the zone and the position.
        db.exec(QStringLiteral("UPDATE CE_Detailes_tree SET zone = 'Б1', position = 5"));
        link("CE_Detailes_tree", A, N, 1);
        link("CE_Detailes_tree", B, D, 4);
    }

    // Returns the id of the new row, taken as the greatest of its table, which holds while ids
    // only grow. The texts go between SQL quotes as they are, so they must hold no apostrophe.
    int item(const char *table, const char *cipher, const char *named)
    {
        db.exec(QStringLiteral("INSERT INTO %1 (cipher, named) VALUES ('%2', '%3')")
                    .arg(QLatin1String(table), QString::fromUtf8(cipher), QString::fromUtf8(named)));
        return db.intValue(QStringLiteral("SELECT Max(id) FROM ") + QLatin1String(table));
    }
    // `num` is how many of the child one parent holds. The totals multiply it along the path from
    // the product down.
    void link(const char *table, int parent, int child, int num)
    {
        db.exec(QStringLiteral("INSERT INTO %1 (id_parent, id_child, num) VALUES (%2, %3, %4)")
                    .arg(QLatin1String(table))
                    .arg(parent)
                    .arg(child)
                    .arg(num));
    }
    // Runs the program on the same database that `db` has open, so what it writes can be read back
    // here through links().
    TRun cli(const QString &command, QStringList arguments)
    {
        return RunProgram(QStringLiteral(TAVREL_CLI_EXE),
                          QStringList{command, QStringLiteral("--sqlite"), database.name()} + arguments);
    }
    // "parent>child×num" of CE_Detailes_tree by id.
    QStringList links()
    {
        // Ordered by id, so that two lists compare row by row. At the start it gives A>D×3, A>N×1,
        // B>D×4. The links of the product, the zone and the position are not in it.
        QStringList out;
        for (const QStringList &row : db.rows(QStringLiteral("SELECT id_parent, id_child, num FROM CE_Detailes_tree ORDER BY id")))
            out.append(QStringLiteral("%1>%2×%3").arg(row[0], row[1], row[2]));
        return out;
    }
    // Ids are counted in each table apart, so a reference needs the kind before the number, as in
    // "Detailes:1".
    static QString ref(const char *kind, int id) { return QStringLiteral("%1:%2").arg(QLatin1String(kind)).arg(id); }

    // Destroyed in reverse order: the session closes before its database goes.
    TTestDatabase database;
    TTestSession db;
    int P = 0, A = 0, B = 0, D = 0, N = 0;
};

// The totals follow both paths of the tree. Before, D is 2×3 through A and 1×4 through B, 10 in
// all, and N is 2×1 = 2. With --parent B only the second path changes: 4 × 1.5 = 6 of N, which
// leaves D at 6 and brings N to 2 + 6 = 8.
TEST_F(ReplaceCliTest, DryRunPrintsThePreviewAndWritesNothing)
{
    const QStringList before = links();
    const TRun run = cli(QStringLiteral("replace"), {QStringLiteral("--part"), ref("Detailes", D), QStringLiteral("--with"),
                                                     ref("Detailes", N), QStringLiteral("--parent"), ref("CE", B),
                                                     QStringLiteral("--factor"), QStringLiteral("1.5"),
                                                     QStringLiteral("--dry-run")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Замена «Д-1 Вал» на «Д-2 Вал новый», множитель 1.5\n"
                                      "Узел: СБ.2 Рама\n"
                                      "  было:  Д-1 Вал × 4\n"
                                      "  стало: Д-2 Вал новый × 6\n"
                                      "Итоги сводной ведомости:\n"
                                      "  ИЗД.1 Насос: Д-1 Вал 10 → 6; Д-2 Вал новый 2 → 8\n"
                                      "Ничего не записано (--dry-run).\n"));
    EXPECT_EQ(links(), before);
}

// The refusals run first, on the untouched tree; the two changes after them build on each other,
// so their order matters.
TEST_F(ReplaceCliTest, AChangeIsWrittenWholeAndARefusalWritesNothing)
{
    struct Case
    {
        const char *what;
        QString command;
        QStringList arguments;
        int exitCode;
        QString error; // the start of the line on standard error
    };
    const QString part = ref("Detailes", D);
    const QString with = ref("Detailes", N);
    const QString reason = QStringLiteral("Извещение 7");
    // Without --parent a command takes in every parent of the part, so the first case is refused
    // for A although B alone could take N. The cycle would put A into itself. The factor 0.1 makes
    // 0.4 of 4, which comes out as 0. Status 1 stands for a request the data or the rules refuse,
    // 2 for arguments that are wrong in themselves; a missing reason counts among the first.
    const QList<Case> refusals = {
        {"A holds the new part", "replace", {"--part", part, "--with", with, "--reason", reason}, 1,
         "tavrel-cli: «СБ.1 Корпус» уже содержит «Д-2 Вал новый»"},
        {"no reason", "remove", {"--part", part}, 1, "tavrel-cli: Не указана причина изменения."},
        {"a parent that does not hold the part", "remove", {"--part", part, "--parent", ref("Izdelie", P), "--reason", reason},
         1, QStringLiteral("tavrel-cli: Izdelie:%1 не содержит %2").arg(P).arg(part)},
        {"a part that does not exist", "remove", {"--part", ref("Detailes", 99), "--reason", reason}, 1,
         "tavrel-cli: Detailes:99 не найдена в базе данных"},
        {"a cycle", "replace", {"--part", part, "--with", ref("CE", A), "--parent", ref("CE", A), "--reason", reason}, 1,
         "tavrel-cli: Сборочная единица входит сама в себя"},
        {"a factor giving 0", "replace", {"--part", part, "--with", with, "--parent", ref("CE", B), "--factor", "0.1",
                                          "--reason", reason}, 1, "tavrel-cli: В «СБ.2 Рама» количество 4 × 0.1 даёт 0."},
        {"no --with", "replace", {"--part", part, "--reason", reason}, 2, "tavrel-cli: "},
        {"a product as the part", "remove", {"--part", ref("Izdelie", P), "--reason", reason}, 2, "tavrel-cli: --part: "},
    };
    // Compared after each case, so a refusal that had written something shows at the case that did
    // it.
    const QStringList before = links();
    for (const Case &c : refusals) {
        const TRun run = cli(c.command, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(c.error)) << c.what << ": " << run.err.toStdString();
        EXPECT_EQ(run.err.count(u'\n'), 1) << c.what;
        EXPECT_EQ(links(), before) << c.what;
    }

    // --add-quantities lifts the refusal of the first case: in A the 3×2 = 6 from D join the 1 of
    // N already there and make one row of 7, and in B 4×2 = 8. The three rows reported are the two
    // of A that become one and the row of B.
    TRun run = cli(QStringLiteral("replace"), {"--part", part, "--with", with, "--factor", "2", "--add-quantities",
                                               "--reason", reason});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("Записано строк связей: 3.\n"))) << run.out.toStdString();
    EXPECT_EQ(links(), QStringList({QStringLiteral("%1>%2×7").arg(A).arg(N), QStringLiteral("%1>%2×8").arg(B).arg(N)}));

    // --parent limits the removal to A: the row of B with the same part stays.
    run = cli(QStringLiteral("remove"), {"--part", with, "--parent", ref("CE", A), "--reason", reason});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(links(), QStringList({QStringLiteral("%1>%2×8").arg(B).arg(N)}));
}

} // namespace
