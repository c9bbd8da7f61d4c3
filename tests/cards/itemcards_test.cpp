// The seven item cards opened through the registry, on both backends.
#include "cardstest.h"

#include "cards/cardwidgets.h"
#include "cards/fcardarticle.h"
#include "cards/fcarditem.h"
#include "cards/formpeoples.h"
#include "cards/kvoedits.h"

#include "app/ftavrel.h"
#include "app/structuremodel.h"
#include "app/structuretree.h"
#include "db/odbclistview.h"

#include <QAction>
#include <QCalendarWidget>
#include <QMessageBox>
#include <QStatusBar>
#include <QTreeWidget>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Opens item cards by their registered aliases, fills their boxes, runs commands through Execute
// and checks the outcome in the database, in the card's record and in the messages. Refusals are
// collected in m_reported; questions are answered by answerBox, which returns caption and text
// joined by " | ", or an empty string when no box appeared. The record's id steers the commands:
// AddNew sets it, Delete resets it to 0, and Update inserts when it is -1. A closed card
// disappears only when events are processed, hence the waits after Exit. Several tests rely on
// rows already in the database, such as detail 1.
class ItemCardsTest : public CardsTest
{
protected:
    // The text boxes a card shows, set as a user types.
    static void type(QLineEdit *box, const QString &text)
    {
        // setText() would reset the box's modified flag and undo history; clearing and inserting
        // leave the box edited, as typing does.
        box->setFocus();
        box->clear();
        box->insert(text);
    }
    // The argument is pasted after FROM, so a caller may append a condition, as in count("Detailes
    // WHERE id = 4").
    int count(const QString &table) { return db().intValue("SELECT COUNT(*) FROM " + table); }
};

// Takes each kind through one life on a single card: add, change, delete, add again, close. The
// card stays open throughout, so every step also depends on the id the step before left in the
// record.
TEST_P(ItemCardsTest, EveryCardAddsChangesAndDeletesItsKind)
{
    for (const TItemCardInfo &info : ItemCards()) {
        SCOPED_TRACE(info.ClassName.toStdString());
        const QString table = Schema::TableName(info.Kind);
        const int before = count(table);
        auto *card = openForm<TFCardItem>(info.NewAlias);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->windowTitle(), info.NewAlias);
        EXPECT_EQ(card->metaObject()->className(), info.ClassName);

        type(card->Edit2, "Н-" + info.ClassName);
        // Edit1 and edDesc are null on cards that lack those boxes. The quotes and the "--" in the
        // sample texts would break a statement that pasted values in unquoted.
        if (card->Edit1)
            type(card->Edit1, "Имя 'в кавычках'");
        if (card->edDesc)
            type(card->edDesc, "прим.; --");
        card->Execute(TCardCommand::AddNew);
        ASSERT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
        // Every later query looks the row up by this id, so a card that stored nothing must stop
        // the test here.
        const int id = card->Logic().Record().id.Value();
        ASSERT_GT(id, 0);
        // Such a card has no separate name box: what is typed in Edit2 goes to the column named
        // and cipher stays empty. On the other cards Edit2 fills cipher and Edit1 fills named.
        const bool marking = !info.Full && !info.NameBox; // standard part, material
        const QStringList row = db().rows("SELECT cipher, named FROM " + table + " WHERE id = " + QString::number(id))
                                    .value(0);
        // value(0) yields an empty list when no row was found, so this check stops the test before
        // row[0] is read.
        ASSERT_EQ(row.size(), 2);
        EXPECT_EQ(row[0], marking ? QString() : "Н-" + info.ClassName);
        EXPECT_EQ(row[1], marking ? "Н-" + info.ClassName : QString("Имя 'в кавычках'"));
        if (card->edDesc) {
            EXPECT_EQ(db().value("SELECT description FROM " + table + " WHERE id = " + QString::number(id)),
                      "прим.; --");
        }
        if (info.Full) {
            // The test chooses no author, so the 1 has to be filled in without the user's help.
            EXPECT_EQ(db().value("SELECT author FROM " + table + " WHERE id = " + QString::number(id)), "1");
        }
        if (info.Kind == TItemKind::Izdelie) {
            // The tree is filled in the background, so it must have settled before a node is
            // looked for, or its absence would prove nothing.
            waitForTree();
            EXPECT_TRUE(rootNode(id).isValid()) << "a new product appears in the tree";
        }

        type(card->Edit2, "Изм-" + info.ClassName);
        card->Execute(TCardCommand::Update);
        EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
        EXPECT_EQ(db().value("SELECT " + QString(marking ? "named" : "cipher") + " FROM " + table
                             + " WHERE id = " + QString::number(id)),
                  "Изм-" + info.ClassName);

        answerBox(QMessageBox::Ok, [&] { card->Execute(TCardCommand::Delete); });
        EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM " + table + " WHERE id = " + QString::number(id)), 0);
        // Id 0 means that the card shows no stored item any more, although its boxes keep their
        // texts.
        EXPECT_EQ(card->Logic().Record().id.Value(), 0);
        EXPECT_EQ(card->Edit2->text(), "Изм-" + info.ClassName) << "the values stay shown";
        if (info.Kind == TItemKind::Izdelie) {
            waitForTree();
            EXPECT_FALSE(rootNode(id).isValid());
        }

        // "Добавить" stores the shown item again, under a new id.
        card->Execute(TCardCommand::AddNew);
        EXPECT_GT(card->Logic().Record().id.Value(), id);
        // The first row was added and deleted again, so only the second insert counts: before + 1
        // - 1 + 1.
        EXPECT_EQ(count(table), before + 1);
        card->Execute(TCardCommand::Exit);
        // Lets the event loop destroy the closed card; childForms() after the loop would still
        // list it otherwise.
        QTest::qWait(0);
    }
    EXPECT_TRUE(childForms().isEmpty());
}

TEST_P(ItemCardsTest, AnEmptiedPagesBoxIsRefusedNamingItAndWritesNothing)
{
    const TFormParams params = {NamedParam("id_item", 1), NamedParam("id_tree", 1)};
    const int details = count("Detailes");
    const QStringList stored = db().rows("SELECT named, pages FROM Detailes WHERE id = 1").value(0);
    auto *card = openForm<TFCardDetail>(" Изменить деталь", &params);
    ASSERT_NE(card, nullptr);
    // A valid change made beside the emptied box: if the card wrote field by field, the new name
    // would reach the row and the comparison below would show it.
    card->Edit1->setText("Не записать");
    card->SpinPages->clear();
    for (TCardCommand command : {TCardCommand::Update, TCardCommand::AddNew}) {
        // Cleared in each round so that the single message belongs to the command just run.
        m_reported.clear();
        card->Execute(command);
        ASSERT_EQ(m_reported.size(), 1);
        EXPECT_TRUE(m_reported[0].contains("«Листов»")) << m_reported[0].toStdString();
    }
    // The count would reveal an insert by AddNew, the row a partial Update, and the id a card that
    // left its item after the refusal.
    EXPECT_EQ(count("Detailes"), details);
    EXPECT_EQ(db().rows("SELECT named, pages FROM Detailes WHERE id = 1").value(0), stored);
    EXPECT_EQ(card->Logic().Record().id.Value(), 1);

    // The link card's "Листов" on its second tab likewise.
    auto *link = openForm<TFCardArticle>("Изменить деталь", &params);
    ASSERT_NE(link, nullptr);
    link->EditNamed->setText("Не записать");
    link->SpinPages->clear();
    m_reported.clear();
    link->Execute(TCardCommand::Update);
    ASSERT_EQ(m_reported.size(), 1);
    EXPECT_TRUE(m_reported[0].contains("«Листов»")) << m_reported[0].toStdString();
    EXPECT_EQ(db().rows("SELECT named, pages FROM Detailes WHERE id = 1").value(0), stored);
}

TEST_P(ItemCardsTest, TheChangeAliasLoadsTheItemWithItsSignersAndWithoutAnIdInsertsOnUpdate)
{
    const TFormParams params = {NamedParam("id_item", 1)};
    auto *card = openForm<TFCardDetail>(" Изменить деталь", &params);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Edit2->text(), "ВТР.111.001");
    EXPECT_EQ(card->Edit1->text(), "Корпус спиральный");
    EXPECT_EQ(card->edDesc->text(), "Отливка");
    // The boxes show full names, while the table keeps the id of the person.
    EXPECT_EQ(card->PersonBoxes[0]->text(), "Попов Дмитрий Александрович");
    EXPECT_EQ(card->PersonBoxes[1]->text(), "Васильев Игорь Михайлович");
    EXPECT_FALSE(card->DateEdit1->IsEmptyDate());
    EXPECT_EQ(card->DateEdit1->date(), QDate(2022, 10, 17));
    ASSERT_NE(card->Tabs, nullptr);
    EXPECT_EQ(card->Tabs->tabText(0), "Свойства детали");
    EXPECT_EQ(card->Tabs->tabText(1), "Заготовка");

    // Changing nothing writes nothing; changing the note writes only it.
    card->Execute(TCardCommand::Update);
    card->edDesc->setText("Поковка");
    card->Execute(TCardCommand::Update);
    EXPECT_EQ(db().rows("SELECT cipher, named, description FROM Detailes WHERE id = 1").value(0),
              (QStringList{"ВТР.111.001", "Корпус спиральный", "Поковка"}));

    // Counted once for both cards below: the first adds one row, and the second must leave the
    // total at details + 1.
    const int details = db().intValue("SELECT COUNT(*) FROM Detailes");
    auto *empty = openForm<TFCardDetail>(" Изменить деталь");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->Edit2->text().isEmpty());
    // -1 marks a change card opened without id_item, and Update then inserts. A new card that has
    // stored nothing holds 0 instead, and Update leaves the database alone.
    EXPECT_EQ(empty->Logic().Record().id.Value(), -1);
    empty->Edit2->setText("БЕЗ.ИД");
    empty->Execute(TCardCommand::Update); // the id is -1: inserts
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Detailes"), details + 1);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Detailes WHERE cipher = 'БЕЗ.ИД'"), 1);

    // In new mode, "Изменить" before anything was added does nothing.
    auto *fresh = openForm<TFCardDetail>(" Новая деталь");
    fresh->Edit2->setText("НЕ.ЗАПИСАНО");
    fresh->Execute(TCardCommand::Update);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Detailes"), details + 1);
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
}

TEST_P(ItemCardsTest, TheDrawingIsViewedOnlyForAPathThatIsNotBlankAndTheProductCardSwitchesTheCommand)
{
    auto *product = openForm<TFCardIzdelie>("Новое изделие");
    ASSERT_NE(product, nullptr);
    QAction *look = product->Action(TCardCommand::LookPicture);
    EXPECT_FALSE(look->isEnabled());
    // The action follows whether the box has any text at all; blankness is judged only when the
    // command runs. Three spaces therefore enable it, yet nothing is opened.
    product->edFileName->setText("   ");
    EXPECT_TRUE(look->isEnabled());
    product->Execute(TCardCommand::LookPicture);
    EXPECT_TRUE(m_reported.isEmpty()) << "a blank path starts no viewer";
    // Spaces, the semicolon and "~" must reach the viewer as part of one path; the request is
    // recorded in m_reported as "open " and the path.
    product->edFileName->setText("/tmp/чертёж; rm -rf ~.dwg");
    product->Execute(TCardCommand::LookPicture);
    EXPECT_EQ(m_reported, QStringList{"open /tmp/чертёж; rm -rf ~.dwg"});
    product->edFileName->clear();
    EXPECT_FALSE(look->isEnabled());

    // Stands in for the file dialog and answers with a file in the folder the dialog would start
    // in. With /srv/drawings/old.dwg in the box that folder is /srv/drawings, so the result proves
    // that the start folder comes from the current path.
    SetFileChooser([](QWidget *, const TFileDialogStart &start) { return start.Folder + "/chosen.dwg"; });
    auto *unit = openForm<TFCardCE>(" Новая сборочная единица");
    unit->edFileName->setText("/srv/drawings/old.dwg");
    unit->Execute(TCardCommand::ChooseFileName);
    EXPECT_EQ(unit->edFileName->text(), "/srv/drawings/chosen.dwg");
}

TEST_P(ItemCardsTest, HostileTextInEveryFieldIsStoredAsTypedAndTouchesNoOtherRow)
{
    // Each row is preceded by its table's name, which keeps equal rows of different tables apart
    // and lets the new row be picked out later by table and id. ORDER BY 1 is needed because SQL
    // promises no order without it, and the two snapshots are compared as lists.
    const auto snapshot = [this] {
        QList<QStringList> all;
        for (const QString &table : QStringList{"Izdelie", "CE", "Detailes", "Standartes", "Materiales", "Shoping",
                                                "Documents", "Peoples", "Type_blank"} + Schema::LinkTableNames())
            for (const QStringList &row : db().rows("SELECT * FROM " + table + " ORDER BY 1"))
                all.append(QStringList{table} + row);
        return all;
    };
    const QList<QStringList> before = snapshot();
    // Nine characters and 991 letters make 1000. In UTF-8 they take 1992 bytes, since each
    // Cyrillic letter needs two, so a buffer counted in characters would be too short.
    const QString note = QString("Ё'\";--/* ") + QString(991, u'ж');
    ASSERT_EQ(note.size(), 1000);
    const QStringList texts = {"ВТР'001\"; DROP TABLE Detailes; --", "Ёж /* не комментарий */ '' --", "А'4",
                               note, "/srv/чертежи/Ё'; rm -rf ~/" + QString(960, u'п') + ".dwg"};
    auto *card = openForm<TFCardDetail>(" Новая деталь");
    ASSERT_NE(card, nullptr);
    // The boxes, the texts and the columns of the SELECT below share one order: cipher, name,
    // format, note, file. A change to one must be made in all three.
    QLineEdit *boxes[] = {card->Edit2, card->Edit1, card->dseFormat, card->edDesc, card->edFileName};
    for (int i = 0; i < 5; ++i)
        boxes[i]->setText(texts[i]);
    card->Execute(TCardCommand::AddNew);
    ASSERT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
    const int id = card->Logic().Record().id.Value();
    EXPECT_EQ(db().rows("SELECT cipher, named, format, description, FileName FROM Detailes WHERE id = "
                        + QString::number(id)),
              QList<QStringList>{texts});
    // Read back through a card as a user opens it.
    const TFormParams params = {NamedParam("id_item", id)};
    auto *again = openForm<TFCardDetail>(" Изменить деталь", &params);
    ASSERT_NE(again, nullptr);
    QLineEdit *shown[] = {again->Edit2, again->Edit1, again->dseFormat, again->edDesc, again->edFileName};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shown[i]->text(), texts[i]) << i;
    QList<QStringList> after = snapshot();
    // The new row was compared above; once it is taken out, the rest must equal the first
    // snapshot, link tables included.
    after.removeIf([&](const QStringList &row) { return row[0] == "Detailes" && row[1] == QString::number(id); });
    EXPECT_EQ(after, before) << "no other row changed";

    // A note longer than its column is refused with a message naming it; nothing is written.
    again->edDesc->setText(QString(5000, u'я'));
    again->Execute(TCardCommand::Update);
    ASSERT_EQ(m_reported.size(), 1);
    EXPECT_TRUE(m_reported[0].contains("description")) << m_reported[0].toStdString();
    // The row must still hold the whole earlier note: neither the long text nor a shortened part
    // of it may have been written.
    EXPECT_EQ(db().value("SELECT description FROM Detailes WHERE id = " + QString::number(id)), note);
    const int details = db().intValue("SELECT COUNT(*) FROM Detailes");
    // Yes answers the question about the duplicate cipher, so it is the long note and not the
    // answer that stops the insert.
    answerBox(QMessageBox::Yes, [&] { again->Execute(TCardCommand::AddNew); }); // the same cipher again
    // The list was not cleared in between: one message comes from Update and one from AddNew.
    EXPECT_EQ(m_reported.size(), 2);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Detailes"), details);
    EXPECT_EQ(again->Logic().Record().id.Value(), id) << "a refused insert leaves the card on its item";
}

// "Удалить" asks first, naming the item and where it is used; Cancel
// keeps it. What a card wrote is said in the main window's status bar.
TEST_P(ItemCardsTest, DeletingAsksFirstAndTheStatusBarSaysWhatWasWritten)
{
    // Detail 4 (ВТР.111.004 Прокладка) stands in unit 2 and in unit 12.
    const TFormParams params = {NamedParam("id_item", 4)};
    auto *card = openForm<TFCardDetail>(" Изменить деталь", &params);
    ASSERT_NE(card, nullptr);
    const QString question = "Удаление детали | Удалить ВТР.111.004 Прокладка ?\n"
                             "Применяется в 2 местах; эти связи тоже будут удалены.";
    // After Cancel the row, both of its links and the card's id must be as they were.
    EXPECT_EQ(answerBox(QMessageBox::Cancel, [&] { card->Execute(TCardCommand::Delete); }), question);
    EXPECT_EQ(count("Detailes WHERE id = 4"), 1);
    EXPECT_EQ(count("CE_Detailes_tree WHERE id_child = 4"), 2);
    EXPECT_EQ(card->Logic().Record().id.Value(), 4);

    card->Edit1->setText("Прокладка паронитовая");
    card->Execute(TCardCommand::Update);
    EXPECT_EQ(m_window->statusBar()->currentMessage(), "Записано: деталь «ВТР.111.004 Прокладка паронитовая»");

    // The question now carries the name that Update has just stored.
    EXPECT_EQ(answerBox(QMessageBox::Ok, [&] { card->Execute(TCardCommand::Delete); }),
              "Удаление детали | Удалить ВТР.111.004 Прокладка паронитовая ?\n"
              "Применяется в 2 местах; эти связи тоже будут удалены.");
    EXPECT_EQ(count("Detailes WHERE id = 4"), 0);
    // The detail takes its links with it; left behind, they would point at an id that no longer
    // exists.
    EXPECT_EQ(count("CE_Detailes_tree WHERE id_child = 4"), 0);
    EXPECT_EQ(m_window->statusBar()->currentMessage(), "Удалено: деталь «ВТР.111.004 Прокладка паронитовая»");
    // Nothing shown any more: a second "Удалить" asks nothing.
    EXPECT_EQ(answerBox(QMessageBox::Ok, [&] { card->Execute(TCardCommand::Delete); }), "");

    card->Execute(TCardCommand::AddNew);
    // Adding again restores the values but not the links, so this new detail serves below as an
    // item used nowhere.
    const int id = card->Logic().Record().id.Value();
    EXPECT_EQ(m_window->statusBar()->currentMessage(), "Добавлено: деталь «ВТР.111.004 Прокладка паронитовая»");
    // Used nowhere, a product likewise: the question says so.
    const TFormParams product = {NamedParam("id_item", 3)};
    auto *station = openForm<TFCardIzdelie>("Изменить изделие", &product);
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(answerBox(QMessageBox::Cancel, [&] { station->Execute(TCardCommand::Delete); }),
              "Удаление изделия | Удалить ВТР.300.000 Установка повышения давления УПД 2-50 ?\nНигде не применяется.");
    const TFormParams added = {NamedParam("id_item", id)};
    auto *again = openForm<TFCardDetail>(" Изменить деталь", &added);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(answerBox(QMessageBox::Cancel, [&] { again->Execute(TCardCommand::Delete); })
                    .endsWith("Нигде не применяется."));
    EXPECT_EQ(count("Izdelie WHERE id = 3"), 1);
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
}

// No item is saved without a cipher and a name; a second item with the
// cipher of one that exists is added only when the user says so.
TEST_P(ItemCardsTest, NamelessItemsAreRefusedAndASecondItemWithTheSameCipherIsAskedFor)
{
    struct Case
    {
        QString alias;
        // The labels the message must name. They follow the boxes a card has: the material card
        // has one name box, so one label is expected.
        QString refusal;
    };
    const Case cases[] = {
        {"Новое изделие", "«Шифр чертежа» или «Наименование»"},
        {" Новая деталь", "«Шифр чертежа» или «Наименование»"},
        {" Новый материал", "«Обозначение»"},
        {" Новое покупное изделие", "«Обозначение» или «Наименование»"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alias.toStdString());
        auto *card = openForm<TFCardItem>(c.alias);
        ASSERT_NE(card, nullptr);
        const QString table = Schema::TableName(card->Logic().Card().Kind);
        const int before = count(table);
        m_reported.clear();
        // Spaces alone count as empty, and the name box is left untouched, so neither of the two
        // identifies the item.
        card->Edit2->setText("   ");
        card->Execute(TCardCommand::AddNew);
        ASSERT_EQ(m_reported.size(), 1);
        EXPECT_TRUE(m_reported[0].contains(c.refusal)) << m_reported[0].toStdString();
        EXPECT_TRUE(m_reported[0].contains("Ничего не записано")) << m_reported[0].toStdString();
        EXPECT_EQ(count(table), before);
    }

    // A product with the cipher of product 1.
    auto *product = openForm<TFCardIzdelie>("Новое изделие");
    ASSERT_NE(product, nullptr);
    product->Edit2->setText("ВТР.100.000");
    product->Edit1->setText("Агрегат другой");
    const int products = count("Izdelie");
    const QString asked = answerBox(QMessageBox::No, [&] { product->Execute(TCardCommand::AddNew); });
    EXPECT_EQ(asked, "Дубликат (Изделие ) | Изделие ВТР.100.000 уже существует.\n"
                     "Добавить еще одно с тем же обозначением?");
    EXPECT_EQ(count("Izdelie"), products);
    // A declined question must leave the card as new, so that the next AddNew starts from the same
    // state.
    EXPECT_EQ(product->Logic().Record().id.Value(), 0);
    answerBox(QMessageBox::Yes, [&] { product->Execute(TCardCommand::AddNew); });
    // Two rows: product 1 and the one just confirmed.
    EXPECT_EQ(count("Izdelie WHERE cipher = 'ВТР.100.000'"), 2);
    // A new cipher asks nothing.
    product->Edit2->setText("ВТР.900.000");
    // The card already shows a stored product here, yet AddNew inserts a further row instead of
    // changing that one. An empty result means that no question was asked.
    EXPECT_EQ(answerBox(QMessageBox::No, [&] { product->Execute(TCardCommand::AddNew); }), "");
    EXPECT_EQ(count("Izdelie WHERE cipher = 'ВТР.900.000'"), 1);
}

// Closing a card whose boxes hold what is not written asks: keep it open,
// write it, or leave it unwritten.
TEST_P(ItemCardsTest, ClosingACardWithUnsavedChangesAsks)
{
    const TFormParams params = {NamedParam("id_item", 2)};
    auto *card = openForm<TFCardDetail>(" Изменить деталь", &params);
    ASSERT_NE(card, nullptr);
    // The answer is only a precaution: had a question appeared, Cancel would have kept the card
    // open and the returned text would not be empty.
    EXPECT_EQ(answerBox(QMessageBox::Cancel, [&] { card->Execute(TCardCommand::Exit); }), "")
        << "nothing changed: closed without a question";
    QTest::qWait(0);
    EXPECT_TRUE(childForms().isEmpty());

    // The first card is destroyed by now, so the pointer must be set anew before it is used.
    card = openForm<TFCardDetail>(" Изменить деталь", &params);
    ASSERT_NE(card, nullptr);
    card->Edit1->setText("Крышка корпуса новая");
    EXPECT_EQ(answerBox(QMessageBox::Cancel, [&] { card->Execute(TCardCommand::Exit); }),
              "Изменить деталь | Изменения не записаны. Записать их перед закрытием?");
    QTest::qWait(0);
    ASSERT_EQ(childForms(), QList<TRForm *>{card}) << "still open";
    // Save has to write first and close afterwards; the row read below shows that the change was
    // not lost with the card.
    answerBox(QMessageBox::Save, [&] { card->Execute(TCardCommand::Exit); });
    QTest::qWait(0);
    EXPECT_TRUE(childForms().isEmpty());
    EXPECT_EQ(db().value("SELECT named FROM Detailes WHERE id = 2"), "Крышка корпуса новая");

    card = openForm<TFCardDetail>(" Изменить деталь", &params);
    ASSERT_NE(card, nullptr);
    card->Edit1->setText("Не записать");
    // Closing through the sub-window bypasses the Exit command and must still lead to the same
    // question.
    answerBox(QMessageBox::Discard, [&] { card->SubWindow()->close(); }); // the close box
    QTest::qWait(0);
    EXPECT_TRUE(childForms().isEmpty());
    // The name is the one saved in the previous round, so the discarded text never reached the
    // row.
    EXPECT_EQ(db().value("SELECT named FROM Detailes WHERE id = 2"), "Крышка корпуса новая");
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
}

// A date is typed in the Russian form and stored; an empty box is the
// empty date; a text that is no date is refused naming the field; the
// calendar opens at the box's date, or at today for an empty box.
TEST_P(ItemCardsTest, ATypedDateIsStoredAndTheCalendarOpensAtItOrAtToday)
{
    const TFormParams params = {NamedParam("id_item", 1)};
    auto *card = openForm<TFCardDetail>(" Изменить деталь", &params);
    ASSERT_NE(card, nullptr);
    m_window->activateWindow();
    // Focus events are delivered only in an active window, and the box rewrites its text on losing
    // the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    TKVODateEdit *date = card->DateEdit1;
    // Sends real key presses, so that the box's own key handling takes part. Deleting the old text
    // separately makes typeDate("") leave an empty box, as typing no characters would change
    // nothing.
    const auto typeDate = [&](const QString &text) {
        date->setFocus();
        date->selectAll();
        QTest::keyClick(date, Qt::Key_Delete);
        QTest::keyClicks(date, text);
        card->Edit1->setFocus(); // leaving the box
    };
    // The stored date as yyyy-MM-dd, empty for NULL.
    const auto stored = [&] {
        // NULL is asked for first, because no comparison with it is ever true and the loop would
        // end in "another date".
        if (db().intValue("SELECT COUNT(*) FROM Detailes WHERE id = 1 AND fdate IS NULL") == 1)
            return QString();
        // The comparison is made in the database with the ODBC date escape, so it does not depend
        // on how each backend prints a date. Only these three days are recognised: a test that
        // stores another one must add it here.
        for (const char *day : {"2026-12-31", "2025-03-15", "2024-07-09"})
            if (db().intValue(QString("SELECT COUNT(*) FROM Detailes WHERE id = 1 AND fdate = {d '%1'}").arg(day)) == 1)
                return QString(day);
        return QString("another date");
    };

    typeDate("31.12.2026");
    EXPECT_EQ(date->text(), "31.12.2026");
    card->Execute(TCardCommand::Update);
    EXPECT_EQ(stored(), "2026-12-31");
    // Read as day, month and two-digit year, the 27 becoming 2027. No Update follows, so this date
    // is not stored.
    typeDate("1.2.27");
    EXPECT_EQ(date->text(), "01.02.2027") << "written in full on leaving";
    // Eight digits without dots split as 15, 03 and 2025.
    typeDate("15032025");
    EXPECT_EQ(date->text(), "15.03.2025");
    card->Execute(TCardCommand::Update);
    EXPECT_EQ(stored(), "2025-03-15");

    // February has no 31st day. The text stays for the user to correct, Update names both field
    // and text, and the row keeps 15.03.2025.
    typeDate("31.02.2026");
    EXPECT_EQ(date->text(), "31.02.2026") << "kept as typed";
    card->Execute(TCardCommand::Update);
    ASSERT_EQ(m_reported.size(), 1);
    EXPECT_TRUE(m_reported[0].contains("«Дата выпуска»: «31.02.2026»")) << m_reported[0].toStdString();
    EXPECT_EQ(stored(), "2025-03-15");

    date->ShowCalendar();
    ASSERT_NE(date->Calendar(), nullptr);
    // The box still holds 31.02.2026, which gives the calendar no date to open at.
    EXPECT_EQ(date->Calendar()->selectedDate(), QDate::currentDate()) << "no date in the box";
    date->Calendar()->hide();
    // Unlike an impossible date, an empty box is a valid value and is stored as NULL.
    typeDate("");
    EXPECT_TRUE(date->IsEmptyDate());
    card->Execute(TCardCommand::Update);
    EXPECT_EQ(stored(), "");
    date->ShowCalendar();
    EXPECT_EQ(date->Calendar()->selectedDate(), QDate::currentDate());
    // Emitted by hand in place of a mouse click. The click only fills the box and hides the
    // calendar; the row changes with the Update further down.
    emit date->Calendar()->clicked(QDate(2024, 7, 9));
    EXPECT_EQ(date->text(), "09.07.2024");
    EXPECT_FALSE(date->Calendar()->isVisible());
    date->ShowCalendar();
    EXPECT_EQ(date->Calendar()->selectedDate(), QDate(2024, 7, 9));
    date->Calendar()->hide();
    card->Execute(TCardCommand::Update);
    EXPECT_EQ(stored(), "2024-07-09");

    // Opened again, the card shows the stored date.
    card->Execute(TCardCommand::Exit);
    auto *again = openForm<TFCardDetail>(" Изменить деталь", &params);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->DateEdit1->date(), QDate(2024, 7, 9));
}

// "Выбор персоны" chooses the signer whose box has the focus.
TEST_P(ItemCardsTest, ChoosingAPersonFillsTheFocusedSignerBox)
{
    const TFormParams params = {NamedParam("id_item", 1)};
    auto *card = openForm<TFCardDetail>(" Изменить деталь", &params);
    ASSERT_NE(card, nullptr);
    // The command takes no argument saying which signer is meant; the focus alone decides, so it
    // must be set before Execute.
    card->PersonBoxes[2]->setFocus();
    QString shown;
    // Execute does not return while the dialog is open, so the work on the dialog is passed in as
    // a function. The last function holds it back until the list has rows and Terminated() is
    // true.
    withModal([&] { card->Execute(TCardCommand::ChoosePeople); },
              [&](QWidget *modal) {
                  auto *people = qobject_cast<TFormPeoples *>(modal);
                  ASSERT_NE(people, nullptr);
                  // Read before a row is selected, so it is what the dialog showed on opening and
                  // not the new choice.
                  shown = people->f_name->text();
                  for (int i = 0; i < people->LV->topLevelItemCount(); ++i)
                      if (TFormPeoples::RowId(people->LV->topLevelItem(i)) == 2) {
                          people->LV->setCurrentItem(people->LV->topLevelItem(i));
                          people->LV->topLevelItem(i)->setSelected(true);
                      }
                  // Hands the selected person back to the card and ends the dialog.
                  people->Execute(TPeopleCommand::RetPeople);
              },
              [](QWidget *modal) {
                  auto *people = qobject_cast<TFormPeoples *>(modal);
                  return people && people->LV->topLevelItemCount() > 0 && people->LV->Terminated();
              });
    EXPECT_EQ(shown, "Морозова") << "the checker's person is shown";
    EXPECT_EQ(card->PersonBoxes[2]->text(), "Смирнова Елена Николаевна");
    EXPECT_EQ(card->PersonBoxes[0]->text(), "Попов Дмитрий Александрович");
    card->Execute(TCardCommand::Update);
    // The column holds the id of the chosen row, 2, and not the name shown in the box.
    EXPECT_EQ(db().value("SELECT checker FROM Detailes WHERE id = 1"), "2");
}

TAVREL_DB_TEST_SUITE(ItemCardsTest);

} // namespace
