// The structure of a product at a past moment, rebuilt from the journal, on
// the real drivers: after every step of a scripted series of changes (made
// through the record layer), the structure rebuilt later for that moment
// equals the one that was there, as the summary walk and the link rows read
// it at the time; a moment before the journal is refused.

#include "modeltest.h"

#include "history/paststructure.h"

#include "reports/summarystatement.h"

#include "model/dependent.h"
#include "model/itemkinds.h"
#include "model/izd.h"
#include "model/journal.h"
#include "model/queryroutines.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace {

class PastStructureTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Written before the journal's first entry: the state it starts from.
        product = addItem("Izdelie", QStringLiteral("ИЗД.1"), QStringLiteral("Насос"));
        unitA = addItem("CE", QStringLiteral("СБ.1"), QStringLiteral("Корпус"));
        unitB = addItem("CE", QStringLiteral("СБ.2"), QStringLiteral("Крышка"));
        bolt = addItem("Standartes", QString(), QStringLiteral("Болт М8"));
        addLink("Izdelie_CE_tree", product, unitA, 1);
        addLink("CE_CE_tree", unitA, unitB, 2);
        addLink("CE_Standartes_tree", unitB, bolt, 4);
    }

    // What the structure holds: the summary statement and every link row
    // below the product, "parent > child num zone position", read now.
    struct TCaptured
    {
        qint64 Seq = 0;
        QStringList Summary;
        QStringList Links;
    };
    TCaptured capture()
    {
        TCaptured c;
        c.Seq = JournalHighest(db().connection());
        for (const TSummaryRow &row : BuildSummaryStatement(db().connection(), TItemKind::Izdelie, product).Rows)
            c.Summary.append(SummaryRowTexts(row).join(u'|'));
        std::function<void(const QString &, int, const QString &)> walk = [&](const QString &table, int id,
                                                                               const QString &label) {
            for (TItemKind child : Schema::ChildKinds()) {
                const QString linkTable = Schema::LinkTableName(*Schema::KindFromTableName(table), child);
                const QString childTable = Schema::TableName(child);
                for (const QStringList &row : db().rows(
                         QStringLiteral("SELECT c.id, c.cipher, c.named, l.num, l.zone, l.position FROM %1 l JOIN %2 c "
                                        "ON c.id = l.id_child WHERE l.id_parent = %3 ORDER BY l.id")
                             .arg(linkTable, childTable)
                             .arg(id))) {
                    const QString childLabel = (row[1].trimmed() + u' ' + row[2].trimmed()).trimmed();
                    c.Links.append(QStringLiteral("%1 > %2 %3 %4 %5")
                                       .arg(label, childLabel, row[3].trimmed(), row[4].trimmed(),
                                            QString::number(row[5].trimmed().toInt())));
                    if (Schema::IsParentKind(child))
                        walk(childTable, row[0].toInt(), childLabel);
                }
            }
        };
        walk(QStringLiteral("Izdelie"), product, QStringLiteral("ИЗД.1 Насос"));
        return c;
    }

    // The same read from the rebuilt structure.
    static QStringList summaryOf(const TPastStructure &past)
    {
        QStringList out;
        for (const TSummaryRow &row : SummaryRows(past.SummaryGraph()))
            out.append(SummaryRowTexts(row).join(u'|'));
        return out;
    }
    static QStringList linksOf(const TPastStructure &past)
    {
        QStringList out;
        std::function<void(int)> walk = [&](int index) {
            for (const TPastLink &link : past.Links[size_t(index)]) {
                const TPastItem &child = past.Items[size_t(link.Child)];
                out.append(QStringLiteral("%1 > %2 %3 %4 %5")
                               .arg(past.Items[size_t(index)].Label(), child.Label())
                               .arg(link.Num)
                               .arg(link.Zone.trimmed())
                               .arg(link.Position));
                walk(link.Child);
            }
        };
        walk(0);
        return out;
    }

    int product = 0, unitA = 0, unitB = 0, bolt = 0;
};

TEST_P(PastStructureTest, EachMomentOfTheSeriesIsRebuiltAsItWas)
{
    QList<TCaptured> moments{capture()};
    TIzdNode nodeA;
    nodeA.Id = unitA;
    nodeA.TableName = QStringLiteral("CE");

    // Each record lives for its step only: a record keeps its reading
    // connection, and the next step writes from other connections.
    int detail = 0;
    int linkInA = 0;
    {
        // A new detail in A through the link card, with zone and position.
        TDependent card(connectionString(), 2);
        card.SetParentNode(&nodeA);
        card.cipher.SetValue(QStringLiteral("ДЕТ.1"));
        card.named.SetValue(QStringLiteral("Вал"));
        card.quantity.SetValue(2);
        card.zone.SetValue(QStringLiteral("Б3"));
        card.position.SetValue(7);
        card.Insert();
        detail = card.id.Value();
        linkInA = card.LinkId();
        moments.append(capture());
        // Renamed; its quantity changed.
        card.named.SetValue(QStringLiteral("Вал ступенчатый"));
        card.quantity.SetValue(6);
        card.Update();
    }
    moments.append(capture());
    {
        // The unit renamed.
        TCEOne a(connectionString());
        a.id.Assign(unitA);
        a.Load();
        a.cipher.SetValue(QStringLiteral("СБ.1-01"));
        a.Update();
    }
    moments.append(capture());
    // The detail also straight into the product, then out of A.
    AddLink("Izdelie_Detailes_tree", product, detail, 1, QStringLiteral("А1"), QStringLiteral("3"));
    moments.append(capture());
    RemoveLinkRow("CE_Detailes_tree", linkInA);
    moments.append(capture());
    // B leaves A; the bolt's quantity in B changes meanwhile (no longer in the product).
    RemoveLinkRow("CE_CE_tree", QueryLinkId("CE_CE_tree", unitA, unitB));
    {
        TIzdNode nodeB;
        nodeB.Id = unitB;
        nodeB.TableName = QStringLiteral("CE");
        TDependent boltCard(connectionString(), 3);
        boltCard.SetParentNode(&nodeB);
        boltCard.id.Assign(bolt);
        boltCard.Load();
        boltCard.quantity.SetValue(9);
        boltCard.Update();
    }
    moments.append(capture());
    {
        // The detail deleted, with its link into the product.
        TDetailOne gone(connectionString());
        gone.id.Assign(detail);
        gone.Delete();
    }
    moments.append(capture());

    ASSERT_EQ(moments.size(), 8);
    EXPECT_EQ(db().value(QStringLiteral("SELECT num FROM CE_Standartes_tree WHERE id_child = %1").arg(bolt)).trimmed(), "9");
    for (qsizetype i = 1; i < moments.size(); ++i)
        ASSERT_NE(moments[i].Links, moments[i - 1].Links) << "step " << i << " changed nothing";
    for (const TCaptured &moment : moments) {
        const TPastStructure past = ReadStructureAt(db().connection(), TItemKind::Izdelie, product, moment.Seq);
        ASSERT_TRUE(past.OwnerFound);
        EXPECT_EQ(summaryOf(past), moment.Summary) << "seq " << moment.Seq;
        EXPECT_EQ(linksOf(past), moment.Links) << "seq " << moment.Seq << "\n"
                                               << linksOf(past).join("\n").toStdString() << "\n--- was\n"
                                               << moment.Links.join("\n").toStdString();
    }
}

TEST_P(PastStructureTest, AMomentBeforeTheJournalIsRefused)
{
    EXPECT_THROW(PastSeqAt(db().connection(), QDateTime::currentDateTimeUtc()), EPastOutOfReach); // empty journal
    TCEOne a(connectionString());
    a.id.Assign(unitA);
    a.Load();
    a.named.SetValue(QStringLiteral("Корпус литой"));
    a.Update();
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
    EXPECT_EQ(PastSeqAt(db().connection(), after), JournalHighest(db().connection()));
    try {
        PastSeqAt(db().connection(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));
        ADD_FAILURE() << "a moment before the journal was accepted";
    } catch (const EPastOutOfReach &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Журнал изменений ведётся с "))) << e.what();
    }
    // Just before the first entry is known: the journal was there.
    const qint64 first = FirstJournalEntry(db().connection()).Seq;
    const TPastStructure before = ReadStructureAt(db().connection(), TItemKind::Izdelie, product, first - 1);
    ASSERT_EQ(before.Items.size(), 4u);
    EXPECT_EQ(before.Items[size_t(before.Find(TItemKind::CE, unitA))].Named(), QStringLiteral("Корпус"));
    EXPECT_THROW(ReadStructureAt(db().connection(), TItemKind::Izdelie, product, first - 2), EPastOutOfReach);

    db().exec("DROP TABLE tavrel_journal");
    ForgetJournalPresence();
    EXPECT_THROW(PastSeqAt(db().connection(), after), EPastOutOfReach);
    EXPECT_THROW(ReadStructureAt(db().connection(), TItemKind::Izdelie, product, 0), EPastOutOfReach);
    ForgetJournalPresence();
}

// A product created after the moment did not exist then.
TEST_P(PastStructureTest, AnOwnerMadeLaterWasNotThere)
{
    const qint64 start = JournalHighest(db().connection());
    TIzdelieOne later(connectionString());
    later.cipher.SetValue(QStringLiteral("ИЗД.2"));
    later.Insert();
    const TPastStructure past = ReadStructureAt(db().connection(), TItemKind::Izdelie, later.NewId(), start);
    EXPECT_FALSE(past.OwnerFound);
    EXPECT_TRUE(past.Links.front().empty());
}

TAVREL_DB_TEST_SUITE(PastStructureTest);

} // namespace
