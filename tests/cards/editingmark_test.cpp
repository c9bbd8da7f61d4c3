// Who is editing, seen on the cards, on both backends: a card opened for
// change names the other program that has the same item open (a process of
// its own) and still writes; its own mark follows the item it shows and
// goes when it closes; a database without the marks opens cards as before.
// With TAVREL_SCREENSHOT_DIR set, a picture of the named card is left there.

#include "cardstest.h"

#include "cards/editingbanner.h"
#include "cards/fcardarticle.h"
#include "cards/fcarditem.h"
#include "cards/kvoedits.h"

#include "db/sessionconnection.h"
#include "model/editingmarks.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

class EditingMarkTest : public CardsTest
{
protected:
    TFCardItem *openDetail(int id)
    {
        const TFormParams params = {NamedParam("id_item", id)};
        return openForm<TFCardItem>(" Изменить деталь", &params);
    }
    static TEditingBanner *banner(QWidget *card) { return card->findChild<TEditingBanner *>("EditingBanner"); }
    // "table id" of each mark of this program, in key order.
    QStringList ownMarks()
    {
        QStringList out;
        for (const QStringList &row :
             db().rows("SELECT table_name, row_id FROM tavrel_editing WHERE session_id = '" + JournalSessionId()
                       + "' ORDER BY table_name, row_id"))
            out.append(row.join(' '));
        return out;
    }
    static void closeCard(TRForm *card)
    {
        card->CloseWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_P(EditingMarkTest, AnotherProgramsCardIsNamedAndTheUserStillWrites)
{
    QProcess holder;
    holder.start(QStringLiteral(EDITING_HOLDER_EXE), {connectionString(), "Detailes", "1", "1000"});
    ASSERT_TRUE(holder.waitForStarted(10000));
    ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.readAllStandardError().toStdString();
    ASSERT_EQ(holder.readAllStandardOutput(), "held\n");

    TFCardItem *card = openDetail(1);
    ASSERT_NE(card, nullptr);
    TEditingBanner *notice = banner(card);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    const QString text = notice->text();
    const QString start = "Сейчас изменяет: " + JournalUser(db().connection()) + ", " + JournalComputer() + ", since ";
    EXPECT_TRUE(text.startsWith(start)) << text.toStdString();
    const QDateTime since = QDateTime::fromString(text.mid(start.size()), "dd.MM.yyyy HH:mm");
    EXPECT_TRUE(since.isValid()) << text.toStdString();
    EXPECT_LE(qAbs(since.secsTo(QDateTime::currentDateTime())), 120) << text.toStdString();
    EXPECT_EQ(ownMarks(), QStringList{"Detailes 1"});

    if (const QString folder = qEnvironmentVariable("TAVREL_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QApplication::processEvents();
        EXPECT_TRUE(card->SubWindow()->grab().save(folder + "/editing-mark-" + backendName() + ".png"));
    }

    // Told, the user may go on.
    card->Edit1->setText("Корпус, изменён вторым");
    card->Execute(TCardCommand::Update);
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
    EXPECT_EQ(db().value("SELECT named FROM Detailes WHERE id = 1"), "Корпус, изменён вторым");

    // The other program closes its card; at the next heartbeat nobody is named.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitCode(), 0);
    TEditingMarks::ForSession(SessionConnectionString())->Beat();
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(notice->text().isEmpty());
}

TEST_P(EditingMarkTest, ACardsMarkFollowsTheItemItShowsAndGoesWhenItCloses)
{
    TFCardItem *first = openDetail(1);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(banner(first)->isVisible()); // nobody else
    EXPECT_EQ(ownMarks(), QStringList{"Detailes 1"});

    // A new card marks nothing until it has stored its item.
    auto *second = openForm<TFCardItem>(" Новая деталь");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ownMarks(), QStringList{"Detailes 1"});
    second->Edit2->setText("ДЕТ.НОВ");
    second->Edit1->setText("Новая");
    second->Execute(TCardCommand::AddNew);
    ASSERT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
    const int added = second->Logic().Record().id.Value();
    EXPECT_EQ(ownMarks(), (QStringList{"Detailes 1", QStringLiteral("Detailes %1").arg(added)}));

    // The link card marks its item too.
    const TFormParams link = {NamedParam("id_item", 1), NamedParam("id_tree", 1)};
    auto *linkCard = openForm<TFCardArticle>("Изменить деталь", &link);
    ASSERT_NE(linkCard, nullptr);
    EXPECT_EQ(ownMarks().count("Detailes 1"), 2) << ownMarks().join(", ").toStdString();

    // Deleted, the item is no longer open for change.
    answerBox(QMessageBox::Ok, [&] { second->Execute(TCardCommand::Delete); });
    EXPECT_FALSE(ownMarks().contains(QStringLiteral("Detailes %1").arg(added)));

    closeCard(first);
    closeCard(linkCard);
    answerBox(QMessageBox::Discard, [&] { closeCard(second); }); // its values are no stored item now
    EXPECT_TRUE(ownMarks().isEmpty());
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM tavrel_editing"), 0);
}

TEST_P(EditingMarkTest, ADatabaseWithoutTheMarksOpensAndWritesCardsAsBefore)
{
    db().exec("DROP TABLE tavrel_editing");
    TFCardItem *card = openDetail(1);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(banner(card)->isVisible());
    card->Edit1->setText("Корпус без отметок");
    card->Execute(TCardCommand::Update);
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
    EXPECT_EQ(db().value("SELECT named FROM Detailes WHERE id = 1"), "Корпус без отметок");
    closeCard(card);
}

TAVREL_DB_TEST_SUITE(EditingMarkTest);

} // namespace
