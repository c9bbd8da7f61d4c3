// Two sessions on one database, on both backends: the windows' saves that
// meet another session's change put the conflict to the user, and the card
// of an item another session deletes offers to close.
#include "cardstest.h"
#include "othersession.h"

#include "cards/conflictdialog.h"
#include "cards/fcarditem.h"
#include "cards/formpeoples.h"
#include "cards/formreference.h"
#include "cards/kvoedits.h"

#include "app/windowregistry.h"
#include "model/itemkinds.h"
#include "model/journal.h"
#include "model/peoples.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Adds shortcuts for opening a detail's card and for reading its stored name, which lets a test
// compare the edit box with the database.
class ConflictWindowTest : public CardsTest
{
protected:
    // Opens the card for changing an existing detail. The result is null when no new window of
    // this class appears, so callers assert on it first.
    TFCardItem *detailCard(int id)
    {
        const TFormParams params = {NamedParam("id_item", id)};
        return openForm<TFCardItem>(ItemCard(TItemKind::Detailes).ChangeAlias, &params);
    }
    QString detailNamed(int id) { return db().value("SELECT named FROM Detailes WHERE id = " + QString::number(id)); }
};

// Three answers to the same conflict are tried in turn on one card, and each stage starts from the
// state the previous one left.
TEST_P(ConflictWindowTest, AStaleCardChoosesTheirsMineOrBackToEditing)
{
    TFCardItem *card = detailCard(3);
    ASSERT_NE(card, nullptr);
    // The name as first read is kept because the dialog must quote it as the old value, next to
    // the typed and the stored one.
    const QString read = card->Edit1->text();
    ASSERT_FALSE(read.isEmpty());
    TDetailOne other(connectionString());
    other.id.SetValue(3);
    // Loaded after the card has read the row and before it saves, so the card's copy is out of
    // date once this object writes.
    other.Load();
    other.named.SetValue("Кольцо их");
    AsOtherSession([&] { other.Update(); });

    // Back to editing: nothing written, the typed text stays.
    card->Edit1->setText("Кольцо моё");
    QString shown = answerConflict("BackToEditing", [&] { card->Execute(TCardCommand::Update); });
    EXPECT_TRUE(shown.startsWith("Запись изменена в другом сеансе\nПока вы редактировали, эту запись изменил "))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("Наименование: было «" + read + "», у вас «Кольцо моё», теперь «Кольцо их»"))
        << shown.toStdString();
    EXPECT_EQ(card->Edit1->text(), "Кольцо моё");
    // The second save below meets the same conflict again, which shows that going back to editing
    // does not accept the other session's value as read.
    EXPECT_EQ(detailNamed(3), "Кольцо их");
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();

    // Take theirs: the box shows their name, and nothing is left to write.
    shown = answerConflict("TakeTheirs", [&] { card->Execute(TCardCommand::Update); });
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(card->Edit1->text(), "Кольцо их");
    // Taking their values also makes them the card's new starting point, so the card no longer
    // counts as changed.
    EXPECT_FALSE(card->Logic().HasUnsavedChanges());

    // Write mine: over theirs, journalled as this program's change.
    other.named.SetValue("Кольцо их второе");
    AsOtherSession([&] { other.Update(); });
    card->Edit1->setText("Кольцо моё");
    shown = answerConflict("WriteMine", [&] { card->Execute(TCardCommand::Update); });
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(detailNamed(3), "Кольцо моё");
    const TJournalEntry last = LastJournalEntry(db().connection(), "Detailes", 3);
    EXPECT_EQ(last.Session, JournalSessionId());
    // The journal's earlier value is what was in the table at the moment of writing, «Кольцо их
    // второе», not the «Кольцо их» the card had read.
    EXPECT_EQ(last.Before.value("named").toString(), "Кольцо их второе");
    EXPECT_EQ(last.After.value("named").toString(), "Кольцо моё");
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
}

TEST_P(ConflictWindowTest, TheCardOfAnItemAnotherSessionDeletesOffersToClose)
{
    // A guarded pointer, because the test waits for the card to be destroyed and a plain pointer
    // would dangle.
    QPointer<TFCardItem> card = detailCard(3);
    ASSERT_NE(card, nullptr);
    card->Edit1->setText("Кольцо моё"); // not written: closing asks nothing about it
    TDetailOne other(connectionString());
    other.id.SetValue(3);
    // The deletion and the wait both sit inside the action. qWaitFor processes events, so the
    // notice can arrive, the box can open and the timer can answer Yes. After 5000 ms without the
    // card being freed the check fails.
    const QString asked = answerBox(QMessageBox::Yes, [&] {
        AsOtherSession([&] { other.Delete(); });
        // The main window follows the journal and tells its windows.
        EXPECT_TRUE(QTest::qWaitFor([&] { return card.isNull(); }, 5000));
    });
    EXPECT_TRUE(asked.contains("Эту запись удалили в другом сеансе")) << asked.toStdString();
    EXPECT_TRUE(card.isNull()) << "the card closed";
}

// Both windows are modal, so the conflict dialog opens on top of another modal dialog. The outer
// timer has already stopped by then, and answerConflict starts its own.
TEST_P(ConflictWindowTest, ThePeopleListAndTheDictionaryPutTheirConflictsToTheUser)
{
    db().exec("INSERT INTO Peoples (f_name, l_name, s_name, logname) VALUES ('Орлов', 'Олег', 'Олегович', 'oo')");
    // The highest id belongs to the person inserted just before.
    const int person = db().intValue("SELECT MAX(id) FROM Peoples");
    const TFormParams params = {NamedParam("Id", person)};
    QString shown;
    withModal([&] { OpenTavrelForm(kChoosePeopleAlias, &params, nullptr, {}, m_window.get()); },
              [&](QWidget *modal) {
                  auto *people = qobject_cast<TFormPeoples *>(modal);
                  ASSERT_NE(people, nullptr);
                  TPeopleOne other(connectionString());
                  other.id.SetValue(person);
                  // Their change is made after the list has opened with the old surname, so the
                  // form saves against «Орлов» while the table holds «Орлова».
                  other.Load();
                  other.f_name.SetValue("Орлова");
                  AsOtherSession([&] { other.Update(); });
                  people->f_name->setText("Орлов-Сокол");
                  shown = answerConflict("WriteMine", [&] { people->Execute(TPeopleCommand::UpdPeople); });
                  // Closes the list, without which the call that opened it would not return and
                  // the test would hang.
                  people->reject();
              });
    EXPECT_TRUE(shown.contains("Фамилия: было «Орлов», у вас «Орлов-Сокол», теперь «Орлова»")) << shown.toStdString();
    EXPECT_EQ(db().value("SELECT f_name FROM Peoples WHERE id = " + QString::number(person)), "Орлов-Сокол");

    db().exec("INSERT INTO Type_blank (named) VALUES ('Лист')");
    // As above, the highest key is the row just inserted.
    const qint64 key = db().value("SELECT MAX(id) FROM Type_blank").toLongLong();
    const TFormParams reference = {NamedParam("TableName", "Type_blank"), NamedParam("FieldName", "named"),
                                   NamedParam("IdFieldName", "id")};
    withModal([&] { OpenTavrelForm("Справочник однострочный", &reference, nullptr, {}, m_window.get()); },
              [&](QWidget *modal) {
                  auto *form = qobject_cast<TFormReference *>(modal);
                  ASSERT_NE(form, nullptr);
                  QTreeWidgetItem *row = nullptr;
                  // The row is found by key, not by text or position, so other rows of the table
                  // do not matter.
                  for (int i = 0; i < form->LV->topLevelItemCount(); ++i)
                      if (TFormReference::RowKey(form->LV->topLevelItem(i)) == key)
                          row = form->LV->topLevelItem(i);
                  ASSERT_NE(row, nullptr);
                  TReferenceLogic other(connectionString());
                  other.Open({"Type_blank", "named", "id"});
                  // Rename takes the key, the text last read and the new text.
                  AsOtherSession([&] { other.Rename(key, "Лист", "Лист стальной"); });
                  // Setting the item's text is the edit itself: the form saves at once, so the
                  // conflict dialog opens and is answered inside this call.
                  shown = answerConflict("TakeTheirs", [&] { row->setText(0, "Лист медный"); });
                  EXPECT_EQ(row->text(0), "Лист стальной");
                  form->reject();
              });
    EXPECT_TRUE(shown.contains("Наименование: было «Лист», у вас «Лист медный», теперь «Лист стальной»"))
        << shown.toStdString();
    EXPECT_EQ(db().value("SELECT named FROM Type_blank WHERE id = " + QString::number(key)), "Лист стальной");
    // A conflict goes to the dialog alone and must not also be reported as an error.
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
}

// The dialog as the user sees it; TAVREL_SCREENSHOT_DIR: where to leave a picture of it to look at.
TEST_P(ConflictWindowTest, TheConflictDialogShowsWhoWhenAndWhat)
{
    // Opened before the other session writes, so that the save below is out of date.
    TFCardItem *card = detailCard(3);
    ASSERT_NE(card, nullptr);
    TDetailOne other(connectionString());
    other.id.SetValue(3);
    other.Load();
    other.named.SetValue("Кольцо их");
    // The other session changes two fields and the card only one of them, so the dialog has more
    // than the name to show.
    other.description.SetValue("их примечание");
    AsOtherSession([&] { other.Update(); });
    card->Edit1->setText("Кольцо моё");
    withModal([&] { card->Execute(TCardCommand::Update); },
              [&](QWidget *dialog) {
                  auto *conflict = qobject_cast<TConflictDialog *>(dialog);
                  ASSERT_NE(conflict, nullptr);
                  QStringList buttons;
                  // A missing button shortens the list, so the comparison below fails with a
                  // readable difference instead of dereferencing null.
                  for (const char *name : {"TakeTheirs", "WriteMine", "BackToEditing"})
                      if (auto *button = conflict->findChild<QPushButton *>(name))
                          buttons.append(button->text());
                  EXPECT_EQ(buttons, QStringList({"Взять их значения", "Записать мои поверх",
                                                  "Вернуться к редактированию"}));
                  // The backend's name is part of the file name, so the runs on different backends
                  // do not overwrite each other's picture. Nothing is saved when the variable is
                  // unset or empty.
                  if (const QString folder = qEnvironmentVariable("TAVREL_SCREENSHOT_DIR"); !folder.isEmpty())
                      conflict->grab().save(QDir(folder).filePath("conflict-" + backendName() + ".png"));
                  conflict->reject();
              },
              [](QWidget *dialog) { return qobject_cast<TConflictDialog *>(dialog) != nullptr; });
    // Rejecting the dialog writes nothing, so their name stays.
    EXPECT_EQ(detailNamed(3), "Кольцо их");
}

// Supplies the parameters for the TEST_P cases above, which do not run without an instantiation.
TAVREL_DB_TEST_SUITE(ConflictWindowTest);

} // namespace
