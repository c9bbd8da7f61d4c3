// Who is editing, on the real drivers: a card's mark is seen by the other
// sessions and not by its own, goes with its card, with a program that ends
// and, within the expiry, with a program that is killed; a heartbeat keeps
// it and writes it again when it was cleared away; a database without the
// side table has no marks and nothing fails.

#include "modeltest.h"

#include "model/editingmarks.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString kDetail = QStringLiteral("Detailes");

class EditingMarksTest : public ModelDbTest
{
protected:
    std::shared_ptr<TEditingMarks> program(const QString &session)
    {
        return std::make_shared<TEditingMarks>(connectionString(), session);
    }
    static QStringList sessions(const QList<TEditingHolder> &holders)
    {
        QStringList out;
        for (const TEditingHolder &holder : holders)
            out.append(holder.Session);
        return out;
    }
    int marksInTable() { return count("SELECT COUNT(*) FROM tavrel_editing"); }
};

TEST_P(EditingMarksTest, AMarkIsSeenByTheOtherSessionsUntilItsCardCloses)
{
    const auto a = program("program A");
    const auto b = program("program B");
    ASSERT_TRUE(a->Present());
    const QDateTime opened = QDateTime::currentDateTimeUtc();
    auto cardOfA = std::make_unique<TEditingMark>(a, kDetail, 5);
    ASSERT_TRUE(cardOfA->Recorded());

    const QList<TEditingHolder> seen = b->Holders(kDetail, 5);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].Session, "program A");
    EXPECT_EQ(seen[0].User, JournalUser(db().connection()));
    EXPECT_FALSE(seen[0].User.isEmpty());
    EXPECT_EQ(seen[0].Computer, JournalComputer());
    EXPECT_LE(qAbs(seen[0].Since.secsTo(opened)), 60) << seen[0].Since.toString().toStdString();
    // Its own session, another row, another table: nobody.
    EXPECT_TRUE(cardOfA->Others().isEmpty());
    EXPECT_TRUE(b->Holders(kDetail, 6).isEmpty());
    EXPECT_TRUE(b->Holders("CE", 5).isEmpty());

    // B opens the same item and goes on; each sees the other, a third both.
    const TEditingMark cardOfB(b, kDetail, 5);
    EXPECT_EQ(sessions(cardOfA->Others()), QStringList{"program B"});
    EXPECT_EQ(sessions(cardOfB.Others()), QStringList{"program A"});
    QStringList both = sessions(program("program C")->Holders(kDetail, 5));
    both.sort(); // opened within one second: in either order
    EXPECT_EQ(both, (QStringList{"program A", "program B"}));

    cardOfA.reset(); // A's card closes
    EXPECT_TRUE(cardOfB.Others().isEmpty());
    EXPECT_EQ(marksInTable(), 1);
}

TEST_P(EditingMarksTest, AProgramThatEndsTakesItsMarksAlong)
{
    auto a = program("program A");
    EXPECT_FALSE(a->Take(kDetail, 5).isEmpty());
    EXPECT_FALSE(a->Take("CE", 7).isEmpty());
    EXPECT_EQ(a->Held(), 2);
    EXPECT_EQ(marksInTable(), 2);
    a.reset();
    EXPECT_EQ(marksInTable(), 0);

    // Its connection cut, it ends without waiting for a new one: the mark
    // is left to expire.
    a = program("program A");
    EXPECT_FALSE(a->Take(kDetail, 5).isEmpty());
    a->Disconnect();
    a.reset();
    EXPECT_EQ(marksInTable(), 1);
}

// The program's marks are shared by its cards and go with the last of them.
TEST_P(EditingMarksTest, ACardsShareTheirProgramsMarks)
{
    std::weak_ptr<TEditingMarks> shared;
    {
        const TEditingMark first(TEditingMarks::ForSession(connectionString()), kDetail, 5);
        const TEditingMark second(TEditingMarks::ForSession(connectionString()), "CE", 7);
        EXPECT_EQ(&first.Marks(), &second.Marks());
        EXPECT_EQ(first.Marks().Held(), 2);
        shared = TEditingMarks::ForSession(connectionString());
    }
    EXPECT_TRUE(shared.expired());
    EXPECT_EQ(marksInTable(), 0);
}

TEST_P(EditingMarksTest, AMarkNotRenewedIsGoneAndTheHeartbeatWritesAMissingOneAgain)
{
    const auto a = program("program A");
    const auto b = program("program B");
    const TEditingMark card(a, kDetail, 5);
    const QDateTime since = b->Holders(kDetail, 5).value(0).Since;
    ASSERT_TRUE(since.isValid());

    // Not renewed for longer than the expiry (its program hangs or lost the
    // database): nobody is named, and the next mark taken clears it away.
    db().exec(QStringLiteral("UPDATE tavrel_editing SET beat_at = beat_at - %1").arg(EditingMarks::ExpirySeconds + 5));
    EXPECT_TRUE(b->Holders(kDetail, 5).isEmpty());
    const TEditingMark other(b, "CE", 9);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tavrel_editing WHERE session_id = 'program A'"), 0);

    // Back, A's heartbeat writes its mark again, since the time it opened the card.
    a->Disconnect();
    a->Beat();
    const QList<TEditingHolder> again = b->Holders(kDetail, 5);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].Since, since);

    // A renewed mark stays.
    db().exec("UPDATE tavrel_editing SET beat_at = beat_at - 20");
    a->Beat();
    EXPECT_EQ(b->Holders(kDetail, 5).size(), 1);
}

// The helper takes a mark in a process of its own, beating twice a second;
// the reader counts a mark as gone after 3 seconds.
TEST_P(EditingMarksTest, AMarkVanishesWithinTheExpiryAfterItsProgramIsKilled)
{
    constexpr int kExpiry = 3;
    QProcess holder;
    holder.start(QStringLiteral(EDITING_HOLDER_EXE), {connectionString(), kDetail, "5", "500"});
    ASSERT_TRUE(holder.waitForStarted(10000));
    ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.readAllStandardError().toStdString();
    EXPECT_EQ(holder.readAllStandardOutput(), "held\n");

    const auto b = program("program B");
    b->SetTiming(EditingMarks::HeartbeatMs, kExpiry);
    ASSERT_EQ(b->Holders(kDetail, 5).size(), 1);
    EXPECT_NE(b->Holders(kDetail, 5)[0].Session, JournalSessionId());
    // Longer than the expiry: the heartbeat keeps it.
    QThread::sleep(kExpiry + 1);
    ASSERT_EQ(b->Holders(kDetail, 5).size(), 1);

    holder.kill(); // SIGKILL: no chance to release anything
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitStatus(), QProcess::CrashExit);
    QElapsedTimer since;
    since.start();
    const QDeadlineTimer deadline(std::chrono::seconds(kExpiry + 2));
    while (!b->Holders(kDetail, 5).isEmpty() && !deadline.hasExpired())
        QThread::msleep(100);
    EXPECT_TRUE(b->Holders(kDetail, 5).isEmpty()) << "still named " << since.elapsed() << " ms after the kill";
}

TEST_P(EditingMarksTest, ADatabaseWithoutTheSideTableHasNoMarks)
{
    db().exec("DROP TABLE tavrel_editing");
    const auto a = program("program A");
    EXPECT_FALSE(a->Present());
    const TEditingMark card(a, kDetail, 5);
    EXPECT_FALSE(card.Recorded());
    EXPECT_TRUE(card.Others().isEmpty());
    EXPECT_TRUE(program("program B")->Holders(kDetail, 5).isEmpty());
    a->Beat();
    EXPECT_EQ(a->Held(), 0);
}

TAVREL_DB_TEST_SUITE(EditingMarksTest);

TEST(EditingNotice, NamesEachHolderOnALineWithTheLocalTime)
{
    const QDateTime morning(QDate(2027, 1, 1), QTime(1, 55, 30), Qt::UTC);
    const QDateTime evening(QDate(2026, 12, 31), QTime(22, 5), Qt::UTC);
    const auto local = [](const QDateTime &utc) { return utc.toLocalTime().toString("dd.MM.yyyy HH:mm"); };
    const struct
    {
        QList<TEditingHolder> holders;
        QString text;
    } cases[] = {
        {{}, QString()},
        {{{"ivanov", "КБ-3", "s1", morning}}, "Сейчас изменяет: ivanov, КБ-3, since " + local(morning)},
        {{{"ivanov", "КБ-3", "s1", morning}, {"petrova", "pc-7", "s2", evening}},
         "Сейчас изменяет: ivanov, КБ-3, since " + local(morning) + "\nСейчас изменяет: petrova, pc-7, since "
             + local(evening)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EditingNotice(c.holders), c.text);
    // dd.MM.yyyy HH:mm
    EXPECT_TRUE(QRegularExpression(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d$)").match(local(morning)).hasMatch());
}

} // namespace
