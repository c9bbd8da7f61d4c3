// The people list and the one-line dictionary, opened from the cards and
// through the registry, on both backends.
#include "cardstest.h"

#include "cards/fcarditem.h"
#include "cards/formpeoples.h"
#include "cards/formreference.h"
#include "cards/kvoedits.h"

#include "app/windowregistry.h"
#include "db/odbclistview.h"
#include "cards/referencelogic.h"
#include "model/journal.h"
#include "model/rowconflict.h"
#include "model/windowmessages.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The people list has read its rows.
bool peopleRead(QWidget *modal)
{
    // The cast gives null while some other dialog is the active modal one, so the helper keeps
    // waiting. The row count is tested as well, so an empty list is not taken as ready.
    auto *people = qobject_cast<TFormPeoples *>(modal);
    return people && people->LV->topLevelItemCount() > 0 && people->LV->Terminated();
}

// Helpers for finding and choosing rows, and for running a dictionary window from opening to
// closing.
class DictionariesTest : public CardsTest
{
protected:
    // Looks through the top-level rows for the number stored under `role` and gives null when
    // there is none, so callers assert before using the row.
    static QTreeWidgetItem *rowWithId(QTreeWidget *list, qint64 id, int role = Qt::UserRole)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->data(0, role).toLongLong() == id)
                return list->topLevelItem(i);
        return nullptr;
    }
    // Makes the row both current and selected, as a user's click would, so it does not matter
    // which of the two the form reads.
    static void pick(QTreeWidget *list, QTreeWidgetItem *item)
    {
        list->setCurrentItem(item);
        item->setSelected(true);
    }
    // Opens a dictionary through the registry and hands it to `handle`.
    void withReference(const TFormParams &params, const std::function<void(TFormReference *)> &handle,
                       QStringList *results = nullptr)
    {
        // The opening call returns after the dialog has closed, so `results` is filled by the time
        // this helper returns.
        withModal(
            [&] {
                OpenTavrelForm("Справочник однострочный", &params, nullptr,
                               [&](const QStringList &r) {
                                   // Called for each choice the window delivers, so a later one
                                   // replaces an earlier one.
                                   if (results)
                                       *results = r;
                               },
                               m_window.get());
            },
            [&](QWidget *modal) {
                auto *form = qobject_cast<TFormReference *>(modal);
                ASSERT_NE(form, nullptr);
                handle(form);
                // `handle` may have closed the window itself by choosing a value. If it has not,
                // or if an assertion made it return early, the window is closed here so that the
                // opening call can end.
                if (form->isVisible())
                    form->reject();
            });
    }
};

// Follows one signer from the list into the card and then into the table, and checks the table
// before and after the card is saved.
TEST_P(DictionariesTest, ASignerChosenFromThePeopleListGoesIntoTheCardAndIsSavedOnlyWithIt)
{
    const TFormParams params = {NamedParam("id_item", 1)};
    auto *card = openForm<TFCardDetail>(" Изменить деталь", &params);
    ASSERT_NE(card, nullptr);
    // Tag 1 is the auditor: it matches PersonBoxes[1] and the auditor column checked below.
    withModal([&] { card->ChoosePeople(1); },
              [&](QWidget *modal) {
                  auto *people = qobject_cast<TFormPeoples *>(modal);
                  ASSERT_NE(people, nullptr);
                  EXPECT_EQ(people->windowTitle(), "Выбрать из списка людей");
                  EXPECT_EQ(people->LV->topLevelItemCount(), 7); // six people and "—"
                  EXPECT_EQ(people->f_name->text(), "Васильев") << "the card's auditor is shown";
                  EXPECT_TRUE(ExtraReceivers().contains(people));
                  EXPECT_EQ(people->LV->topLevelItem(0)->text(0), "Васильев"); // ordered by surname
                  // Person 2 is the one whose full name the card must show afterwards, and 2 is
                  // the number expected in the column.
                  pick(people->LV, rowWithId(people->LV, 2));
                  people->Execute(TPeopleCommand::RetPeople);
              },
              peopleRead);
    EXPECT_EQ(card->PersonBoxes[1]->text(), "Смирнова Елена Николаевна");
    // Choosing changes the card alone. The column holds 4 until Update writes 2.
    EXPECT_EQ(db().value("SELECT auditor FROM Detailes WHERE id = 1"), "4") << "not saved yet";
    card->Execute(TCardCommand::Update);
    EXPECT_EQ(db().value("SELECT auditor FROM Detailes WHERE id = 1"), "2");
    // The list was an extra receiver while open, so none of its kind may remain once it has
    // closed.
    for (QObject *receiver : ExtraReceivers())
        EXPECT_EQ(qobject_cast<TFormPeoples *>(receiver), nullptr);

    // Closed without a choice the card stays as it was.
    withModal([&] { card->ChoosePeople(0); }, [&](QWidget *modal) { qobject_cast<TFormPeoples *>(modal)->reject(); },
              peopleRead);
    // Tag 0 is another signer, whose box must keep its name when the list is rejected.
    EXPECT_EQ(card->PersonBoxes[0]->text(), "Попов Дмитрий Александрович");
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
}

// Person 1 is "—", nobody: signers left empty are stored as 1 and shown empty.
TEST_P(DictionariesTest, ACardSavedWithOneSignerReopensWithTheOthersEmpty)
{
    // Checks the demo data first, since the rest of the test depends on row 1 being the
    // placeholder.
    EXPECT_EQ(db().rows("SELECT f_name, l_name, s_name FROM Peoples WHERE id = 1"),
              (QList<QStringList>{{"—", "", ""}}));
    auto *card = openForm<TFCardDetail>(" Новая деталь");
    ASSERT_NE(card, nullptr);
    card->Edit2->setText("ВТР.999.001");
    card->Edit1->setText("Шайба");
    // Opens the list from signer box `tag` of the given card, picks the person with key `id` and
    // returns that choice. The card is a parameter because the test uses two of them.
    const auto choose = [&](TFCardDetail *on, int tag, int id) {
        withModal([&] { on->ChoosePeople(tag); },
                  [&](QWidget *modal) {
                      auto *people = qobject_cast<TFormPeoples *>(modal);
                      ASSERT_NE(people, nullptr);
                      QTreeWidgetItem *row = rowWithId(people->LV, id);
                      ASSERT_NE(row, nullptr);
                      if (id == 1) {
                          EXPECT_EQ(row->text(0), "—");
                          EXPECT_FALSE(row->toolTip(0).isEmpty()) << "says it stands for nobody";
                      }
                      pick(people->LV, row);
                      people->Execute(TPeopleCommand::RetPeople);
                  },
                  peopleRead);
    };
    choose(card, 0, 2);
    EXPECT_EQ(card->PersonBoxes[0]->text(), "Смирнова Елена Николаевна");
    card->Execute(TCardCommand::AddNew);
    // After adding, the card's record holds the key of the new row, which is used to read it back
    // and to reopen it.
    const int id = card->Logic().Record().id.Value();
    ASSERT_GT(id, 0);
    // The chosen author is stored as 2, and the three signers nobody chose are stored as 1.
    EXPECT_EQ(db().rows("SELECT author, auditor, checker, supervisor FROM Detailes WHERE id = " + QString::number(id)),
              (QList<QStringList>{{"2", "1", "1", "1"}}));

    const TFormParams params = {NamedParam("id_item", id)};
    // A second card reads the row anew, so the empty boxes come from the stored 1s and not from
    // what the first card had in memory.
    auto *again = openForm<TFCardDetail>(" Изменить деталь", &params);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->PersonBoxes[0]->text(), "Смирнова Елена Николаевна");
    for (int tag = 1; tag < 4; ++tag)
        EXPECT_EQ(again->PersonBoxes[size_t(tag)]->text(), "") << tag;

    // Chosen from the list, "—" empties a signer.
    choose(again, 0, 1);
    // The box is empty rather than showing «—», while the save below still stores the key 1.
    EXPECT_EQ(again->PersonBoxes[0]->text(), "");
    again->Execute(TCardCommand::Update);
    EXPECT_EQ(db().value("SELECT author FROM Detailes WHERE id = " + QString::number(id)), "1");

    // The list opened on "—" does not turn it into a real person.
    withModal([&] { again->ChoosePeople(1); },
              [&](QWidget *modal) {
                  auto *people = qobject_cast<TFormPeoples *>(modal);
                  ASSERT_NE(people, nullptr);
                  // All three names are filled in, so the refusal cannot be put down to an empty
                  // field.
                  people->f_name->setText("Иванов");
                  people->l_name->setText("Иван");
                  people->s_name->setText("Иванович");
                  people->Execute(TPeopleCommand::UpdPeople);
                  people->reject();
              },
              peopleRead);
    // One report is expected for the whole test: the refused update is the sole action here that
    // should complain.
    ASSERT_EQ(m_reported.size(), 1);
    EXPECT_TRUE(m_reported[0].contains("«—» означает «не подписано»")) << m_reported[0].toStdString();
    EXPECT_EQ(db().value("SELECT f_name FROM Peoples WHERE id = 1"), "—");
}

// Runs one check over five ways of closing the list, because each may take a different path
// through the dialog's code.
TEST_P(DictionariesTest, ThePeopleListLeavesTheExtraReceiversHoweverItCloses)
{
    // Each entry gets the open list and must close it before returning, since the receiver check
    // follows at once.
    const std::function<void(TFormPeoples *)> closers[] = {
        [](TFormPeoples *p) { p->Execute(TPeopleCommand::Quit); },
        [](TFormPeoples *p) { p->Execute(TPeopleCommand::RetPeople); }, // no row: cancel
        [](TFormPeoples *p) {
            // The key event is sent straight to the form, so the test does not depend on keyboard
            // focus.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(p, &escape);
        },
        [](TFormPeoples *p) { p->close(); }, // the close box
        [](TFormPeoples *p) {
            // With a row selected the same command returns a person instead of cancelling.
            p->LV->setCurrentItem(p->LV->topLevelItem(0));
            p->LV->topLevelItem(0)->setSelected(true);
            p->Execute(TPeopleCommand::RetPeople);
        },
    };
    for (const auto &close : closers) {
        QPointer<TFormPeoples> shown;
        // With Id 0 the name boxes open empty and no row is chosen, which the cancelling case
        // above needs.
        const TFormParams params = {NamedParam("Id", 0)};
        withModal([&] { OpenTavrelForm("Список людей", &params, nullptr, {}, m_window.get()); },
                  [&](QWidget *modal) {
                      shown = qobject_cast<TFormPeoples *>(modal);
                      ASSERT_NE(shown, nullptr);
                      EXPECT_TRUE(shown->f_name->text().isEmpty());
                      EXPECT_TRUE(ExtraReceivers().contains(shown.data()));
                      // The receiver check right after this must already pass: the window has to
                      // leave the list on closing, not on destruction, or it would hear messages
                      // in between.
                      close(shown);
                      // Closed but not yet freed: it hears nothing more.
                      ASSERT_FALSE(shown.isNull());
                      EXPECT_FALSE(ExtraReceivers().contains(shown.data()));
                  },
                  peopleRead);
        // Looks again once pending events have run, this time by type, since the form may be gone
        // by then.
        QApplication::processEvents();
        for (QObject *receiver : ExtraReceivers())
            EXPECT_EQ(qobject_cast<TFormPeoples *>(receiver), nullptr);
    }
}

// Covers adding a person and returning the new row without reading the list again.
TEST_P(DictionariesTest, APersonAddedToTheListStandsAtItsEndAndCanBeReturnedAtOnce)
{
    QStringList results;
    withModal(
        [&] { OpenTavrelForm("Выбрать из списка людей", nullptr, nullptr, [&](const QStringList &r) { results = r; },
                             m_window.get()); },
        [&](QWidget *modal) {
            auto *people = qobject_cast<TFormPeoples *>(modal);
            ASSERT_EQ(people->LV->topLevelItemCount(), 7);
            // The command becomes available when all three names are filled: it is still off after
            // two of them and on after the third.
            EXPECT_FALSE(people->Action(TPeopleCommand::AddPeople)->isEnabled());
            // The apostrophe, semicolon and dashes would change a statement built by joining text,
            // so finding them stored unchanged shows that the name is passed as data.
            people->f_name->setText("О'Коннор; --");
            people->l_name->setText("Ёлкин");
            EXPECT_FALSE(people->Action(TPeopleCommand::AddPeople)->isEnabled());
            people->s_name->setText("Петрович");
            EXPECT_TRUE(people->Action(TPeopleCommand::AddPeople)->isEnabled());
            people->Execute(TPeopleCommand::AddPeople);
            ASSERT_EQ(people->LV->topLevelItemCount(), 8);
            // The list is sorted by surname when read, but a new person is appended: seven rows
            // become eight, and the new one has index 7.
            QTreeWidgetItem *last = people->LV->topLevelItem(7);
            EXPECT_EQ(last->text(0), "О'Коннор; --");
            pick(people->LV, last);
            people->Execute(TPeopleCommand::RetPeople);
        },
        peopleRead);
    // A choice yields two strings, the full name and then the key, and the key is used to look the
    // row up.
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0], "О'Коннор; -- Ёлкин Петрович");
    EXPECT_EQ(db().value("SELECT f_name FROM Peoples WHERE id = " + results[1]), "О'Коннор; --");
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Peoples"), 8);
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
}

// A person added while the list is still being read: the read is not cut
// short, and the new person is listed once.
TEST_P(DictionariesTest, APersonAddedWhileTheListIsReadLeavesTheWholeListWithThePersonOnce)
{
    // Adds 200 people so that reading takes many steps. The SQLite branch counts with a recursive
    // query, the other one with generate_series.
    db().exec(backend() == TDbBackend::SQLite
                  ? QStringLiteral("INSERT INTO Peoples (f_name, l_name, s_name) WITH RECURSIVE n(i) AS (SELECT 1 "
                                   "UNION ALL SELECT i + 1 FROM n WHERE i < 200) SELECT 'Фамилия ' || i, 'Имя', "
                                   "'Отчество' FROM n")
                  : QStringLiteral("INSERT INTO Peoples (f_name, l_name, s_name) SELECT 'Фамилия ' || i, 'Имя', "
                                   "'Отчество' FROM generate_series(1, 200) AS i"));
    // The seven people of the demo data and the 200 new ones make 207, so the finished list must
    // hold 208.
    const int total = db().intValue("SELECT COUNT(*) FROM Peoples");
    withModal([&] { OpenTavrelForm("Список людей", nullptr, nullptr, {}, m_window.get()); },
              [&](QWidget *modal) {
                  auto *people = qobject_cast<TFormPeoples *>(modal);
                  ASSERT_NE(people, nullptr);
                  people->LV->setBreathInterval(0); // a breath after every row
                  // Stays at -1 if the timer never fires, which the check after the read would
                  // show.
                  int listedWhenAdded = -1;
                  // Queued before the reading starts, so it runs at one of the pauses in which the
                  // list lets events through. The captured locals outlive it because this handler
                  // goes on waiting below.
                  QTimer::singleShot(0, people, [&] {
                      listedWhenAdded = people->LV->topLevelItemCount();
                      people->f_name->setText("Ёжиков");
                      people->l_name->setText("Юрий");
                      people->s_name->setText("Эдуардович");
                      people->Execute(TPeopleCommand::AddPeople);
                      // Longer gaps between pauses let the rest of the list be read faster.
                      people->LV->setBreathInterval(20);
                  });
                  people->Execute(TPeopleCommand::GetList);
                  EXPECT_GE(listedWhenAdded, 0);
                  // A count below the total proves that the person was added partway through,
                  // otherwise the test would not cover the case it is meant for.
                  EXPECT_LT(listedWhenAdded, total) << "added while the list was read";
                  // Waits for at least the expected number of rows, so a person listed twice also
                  // ends the wait and then fails the exact counts below instead of timing out.
                  EXPECT_TRUE(QTest::qWaitFor(
                      [&] { return !people->LV->Reading() && people->LV->topLevelItemCount() >= total + 1; }, 20000));
                  QSet<int> ids;
                  for (int i = 0; i < people->LV->topLevelItemCount(); ++i)
                      ids.insert(TFormPeoples::RowId(people->LV->topLevelItem(i)));
                  EXPECT_EQ(people->LV->topLevelItemCount(), total + 1);
                  // As many different keys as rows means that no row appears twice. Together with
                  // the exact row count, this shows that nobody is missing.
                  EXPECT_EQ(ids.size(), total + 1);
                  people->reject();
              },
              peopleRead);
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
}

// First adds values through a card's button, then reopens the dictionary through the registry to
// edit them in place.
TEST_P(DictionariesTest, TheBlankTypeComesFromTheDictionaryWhichAddsAndEditsItsValuesAsTyped)
{
    auto *card = openForm<TFCardDetail>(" Новая деталь");
    ASSERT_NE(card, nullptr);
    const int before = db().intValue("SELECT COUNT(*) FROM Type_blank");
    // Quotes, a semicolon and a comment mark: the text must come back from the table exactly as
    // typed.
    const QString typed = "Прокат 'квадратный'; DROP TABLE Type_blank; --";
    withModal([&] { card->Execute(TCardCommand::ChangeBloom); },
              [&](QWidget *modal) {
                  auto *form = qobject_cast<TFormReference *>(modal);
                  ASSERT_NE(form, nullptr);
                  EXPECT_EQ(form->windowTitle(), "Справочник однострочный");
                  ASSERT_EQ(form->LV->topLevelItemCount(), before);
                  // Compares neighbouring rows, which is enough to show that the whole list is in
                  // order. Equal texts are allowed.
                  for (int i = 1; i < form->LV->topLevelItemCount(); ++i)
                      EXPECT_LE(form->LV->topLevelItem(i - 1)->text(0), form->LV->topLevelItem(i)->text(0));
                  // An empty input box keeps the add button off.
                  EXPECT_FALSE(form->AddValue->isEnabled());
                  form->EdNew->setText(typed);
                  form->AddValue->click();
                  ASSERT_EQ(form->LV->topLevelItemCount(), before + 1);
                  // The same text again: a second row in the table, listed once beside the first.
                  form->AddValue->click();
                  ASSERT_EQ(form->LV->topLevelItemCount(), before + 2);
                  QSet<qint64> keys;
                  for (int i = 0; i < form->LV->topLevelItemCount(); ++i)
                      keys.insert(TFormReference::RowKey(form->LV->topLevelItem(i)));
                  EXPECT_EQ(keys.size(), before + 2) << "no row is listed twice";
                  // No row is picked first: adding a value leaves it chosen, so the button returns
                  // the typed text to the card.
                  form->ChooseButton->click();
              });
    EXPECT_EQ(card->Edit3->text(), typed);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Type_blank"), before + 2);
    // Quotes are doubled for the SQL literal in this query. Both rows with the same text must be
    // found.
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Type_blank WHERE named = '" + QString(typed).replace("'", "''") + "'"), 2);
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();

    // Editing in place: an empty text keeps the old one, a new one is written, a key 0 row is fixed.
    db().exec("INSERT INTO Type_blank (id, named) VALUES (0, 'Без заготовки')");
    const int key = db().intValue("SELECT id FROM Type_blank WHERE named = 'Поковка'");
    // The names are written in a different letter case from the table's own, and the dictionary
    // must still accept them.
    const TFormParams params = {NamedParam("TableName", "type_BLANK"), NamedParam("FieldName", "NAMED"),
                                NamedParam("IdFieldName", "Id"), NamedParam("Id", key)};
    QStringList results;
    withReference(params, [&](TFormReference *form) {
        QTreeWidgetItem *row = rowWithId(form->LV, key);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(form->LV->currentItem(), row) << "the Id parameter preselects its row";
        // Changing the item's text acts as finishing an edit. An empty text is put back without a
        // report, as the count of one further down confirms.
        row->setText(0, "");
        EXPECT_EQ(row->text(0), "Поковка");
        row->setText(0, "Поковка \"Ё\"");
        // The new text is in the table while the window is still open, so an edit does not wait
        // for the window to close.
        EXPECT_EQ(db().value("SELECT named FROM Type_blank WHERE id = " + QString::number(key)), "Поковка \"Ё\"");
        row->setText(0, QString(300, u'x')); // longer than the column: refused, the old text back
        EXPECT_EQ(row->text(0), "Поковка \"Ё\"");
        // This single report belongs to the text of 300 characters.
        EXPECT_EQ(m_reported.size(), 1);
        QTreeWidgetItem *fixed = rowWithId(form->LV, 0);
        ASSERT_NE(fixed, nullptr);
        // The row with key 0 can be chosen but not edited.
        EXPECT_FALSE(fixed->flags() & Qt::ItemIsEditable);
        pick(form->LV, fixed);
        // The argument false delivers the choice and leaves the window open, so the final choice
        // below replaces these results.
        form->Choose(false); // a double click: results, the window stays
        EXPECT_TRUE(form->isVisible());
        pick(form->LV, row);
        form->ChooseButton->click();
    }, &results);
    // The text and key of the second choice. The results of the first one, the row with key 0,
    // have been overwritten.
    EXPECT_EQ(results, (QStringList{"Поковка \"Ё\"", QString::number(key)}));
}

// Table and column names cannot be passed as query parameters, so they have to be checked before
// they become part of a statement.
TEST_P(DictionariesTest, NamesThatTheCatalogueDoesNotKnowAreRefusedBeforeAnySql)
{
    const int people = db().intValue("SELECT COUNT(*) FROM Peoples");
    // Four ways to be wrong: SQL in the table name, SQL in the column name, a key column that does
    // not exist, and column names left out.
    const QList<TFormParams> bad = {
        {NamedParam("TableName", "Peoples; DELETE FROM Peoples"), NamedParam("FieldName", "f_name"),
         NamedParam("IdFieldName", "id")},
        {NamedParam("TableName", "Peoples"), NamedParam("FieldName", "f_name FROM Peoples; DELETE FROM Peoples --"),
         NamedParam("IdFieldName", "id")},
        {NamedParam("TableName", "Peoples"), NamedParam("FieldName", "f_name"), NamedParam("IdFieldName", "nokey")},
        {NamedParam("TableName", "Peoples")},
    };
    for (const TFormParams &params : bad) {
        // Cleared for each case, so that the count of one below applies to this case alone.
        m_reported.clear();
        withReference(params, [&](TFormReference *form) {
            // The window still opens but has no rows, and the add button must not reach the table
            // either.
            EXPECT_EQ(form->LV->topLevelItemCount(), 0);
            form->EdNew->setText("x");
            form->AddValue->click();
        });
        // Opening the window and pressing the button give one report between them.
        ASSERT_EQ(m_reported.size(), 1) << m_reported.join('\n').toStdString();
        // A message without «ODBC» indicates that the refusal came from the check on names and not
        // from the database driver.
        EXPECT_FALSE(m_reported[0].contains("ODBC")) << m_reported[0].toStdString();
    }
    // The count is unchanged, so neither the DELETE texts nor the added «x» took effect.
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Peoples"), people);

    // Another table with an integer key and a text column works the same way.
    withReference({NamedParam("TableName", "peoples"), NamedParam("FieldName", "logname"),
                   NamedParam("IdFieldName", "ID")},
                  [&](TFormReference *form) { EXPECT_EQ(form->LV->topLevelItemCount(), people); });
}

// A value added and one renamed: each one journal row, with the text
// before and after; a rename that reaches no row journals nothing.
TEST_P(DictionariesTest, AddedAndRenamedValuesAreJournalled)
{
    // Works on the logic class directly, with no window, so the journal holds nothing but these
    // calls.
    TReferenceLogic logic(connectionString());
    logic.Open({"Type_blank", "named", "id"});
    // Add returns the rows it added, and the key for the renaming comes from there.
    const QList<TReferenceRow> added = logic.Add("Пруток 'круглый'");
    ASSERT_EQ(added.size(), 1);
    logic.Rename(added[0].Key, "Пруток 'круглый'", "Пруток");
    try {
        // No row has this key, so Rename must throw. The failure after it is reached only if it
        // does not.
        logic.Rename(99999, "была", "нет такой");
        ADD_FAILURE() << "a rename of a missing row is refused";
    } catch (const ERowConflict &refused) {
        // A missing row is reported as a conflict marked as deleted, the same kind of error as a
        // row another session has changed.
        EXPECT_TRUE(refused.Conflict().Deleted);
    }
    const QList<TJournalEntry> entries = ReadJournal(db().connection(), 0);
    // Two entries for three calls: the refused rename has left none. They come in the order of the
    // writes, the insert first.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].Table, "Type_blank");
    EXPECT_EQ(entries[0].Action, "insert");
    EXPECT_EQ(entries[0].RowId, added[0].Key);
    EXPECT_EQ(entries[0].After.value("named").toString(), "Пруток 'круглый'");
    EXPECT_EQ(entries[1].Action, "update");
    EXPECT_EQ(entries[1].RowId, added[0].Key);
    // The update keeps the text from before the rename as well as the new one, and carries the
    // same row key as the insert.
    EXPECT_EQ(entries[1].Before.value("named").toString(), "Пруток 'круглый'");
    EXPECT_EQ(entries[1].After.value("named").toString(), "Пруток");
}

// Supplies the parameters for the TEST_P cases above, which do not run without an instantiation.
TAVREL_DB_TEST_SUITE(DictionariesTest);

} // namespace
