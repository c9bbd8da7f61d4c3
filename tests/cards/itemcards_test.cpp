// The seven item cards opened through the registry, on both backends.
#include "cardstest.h"

#include "cards/cardwidgets.h"
#include "cards/fcardarticle.h"
#include "cards/fcarditem.h"
#include "cards/kvoedits.h"

#include "app/structuretree.h"

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the item cards the way a user does and checks each step in the database rather than in
// the card alone. A card is opened by its registry alias, its boxes are filled and a TCardCommand
// is executed; the test then looks at m_reported for messages, at the id in the card's record and
// at the stored row read through db(). The id ties these together: it becomes positive after an
// insert and 0 after a delete, and it decides what the next command acts on.
class ItemCardsTest : public CardsTest
{
protected:
    // The text boxes a card shows, set as a user types.
    static void type(QLineEdit *box, const QString &text)
    {
        // insert() validates its result, which setText() does not do, so a value the box would
        // refuse from the keyboard is not forced into it.
        box->setFocus();
        box->clear();
        box->insert(text);
    }
    int count(const QString &table) { return db().intValue("SELECT COUNT(*) FROM " + table); }
};

TEST_P(ItemCardsTest, EveryCardAddsChangesAndDeletesItsKind)
{
    for (const TItemCardInfo &info : ItemCards()) {
        SCOPED_TRACE(info.ClassName.toStdString());
        const QString table = Schema::TableName(info.Kind);
        // Taken before the card adds anything. Each round inserts, deletes and inserts again, so
        // the table must end at before + 1.
        const int before = count(table);
        auto *card = openForm<TFCardItem>(info.NewAlias);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->windowTitle(), info.NewAlias);
        EXPECT_EQ(card->metaObject()->className(), info.ClassName);

        type(card->Edit2, "Н-" + info.ClassName);
        // Edit1 and edDesc are null on cards whose kind has no such box, so both are tested before
        // use.
        if (card->Edit1)
            type(card->Edit1, "Имя 'в кавычках'");
        if (card->edDesc)
            type(card->edDesc, "прим.; --");
        card->Execute(TCardCommand::AddNew);
        // Without a successful insert there is no id to look up, so the round ends here with the
        // reported messages.
        ASSERT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
        const int id = card->Logic().Record().id.Value();
        ASSERT_GT(id, 0);
        // Kinds with neither the full set of fields nor a name box keep the text of Edit2 in named
        // and leave cipher empty. The other kinds store it in cipher, and named takes the quoted
        // text from Edit1.
        const bool marking = !info.Full && !info.NameBox; // standard part, material
        // value(0) gives an empty list when no row is found, so a missing row fails the size check
        // below instead of being indexed.
        const QStringList row = db().rows("SELECT cipher, named FROM " + table + " WHERE id = " + QString::number(id))
                                    .value(0);
        ASSERT_EQ(row.size(), 2);
        EXPECT_EQ(row[0], marking ? QString() : "Н-" + info.ClassName);
        EXPECT_EQ(row[1], marking ? "Н-" + info.ClassName : QString("Имя 'в кавычках'"));
        if (card->edDesc) {
            EXPECT_EQ(db().value("SELECT description FROM " + table + " WHERE id = " + QString::number(id)),
                      "прим.; --");
        }
        if (info.Full) {
            // The test chooses no signer, so the stored author 1 got there without any input.
            EXPECT_EQ(db().value("SELECT author FROM " + table + " WHERE id = " + QString::number(id)), "1");
        }
        if (info.Kind == TItemKind::Izdelie) {
            EXPECT_NE(rootNode(id), nullptr) << "a new product appears in the tree";
        }

        type(card->Edit2, "Изм-" + info.ClassName);
        card->Execute(TCardCommand::Update);
        EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
        // The changed text is looked for in the column that took Edit2 on insert: named for the
        // marking kinds, cipher for the rest.
        EXPECT_EQ(db().value("SELECT " + QString(marking ? "named" : "cipher") + " FROM " + table
                             + " WHERE id = " + QString::number(id)),
                  "Изм-" + info.ClassName);

        card->Execute(TCardCommand::Delete);
        EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM " + table + " WHERE id = " + QString::number(id)), 0);
        // With the id back at 0 the card no longer points at the deleted row, although its boxes
        // are still filled.
        EXPECT_EQ(card->Logic().Record().id.Value(), 0);
        EXPECT_EQ(card->Edit2->text(), "Изм-" + info.ClassName) << "the values stay shown";
        if (info.Kind == TItemKind::Izdelie) {
            EXPECT_EQ(rootNode(id), nullptr);
        }

        // "Добавить" stores the shown item again, under a new id.
        card->Execute(TCardCommand::AddNew);
        // The second insert must get a higher id: the number of the deleted row is not used again.
        EXPECT_GT(card->Logic().Record().id.Value(), id);
        EXPECT_EQ(count(table), before + 1);
        card->Execute(TCardCommand::Exit);
        // Gives pending events a turn after Exit, before the next card opens and before the final
        // check that no form is left.
        QTest::qWait(0);
    }
    EXPECT_TRUE(childForms().isEmpty());
}

TEST_P(ItemCardsTest, AnEmptiedPagesBoxIsRefusedNamingItAndWritesNothing)
{
    // One parameter list serves both cards below. The aliases differ only in the leading space:
    // with it the registry opens TFCardDetail, without it TFCardArticle.
    const TFormParams params = {NamedParam("id_item", 1), NamedParam("id_tree", 1)};
    const int details = count("Detailes");
    const QStringList stored = db().rows("SELECT named, pages FROM Detailes WHERE id = 1").value(0);
    auto *card = openForm<TFCardDetail>(" Изменить деталь", &params);
    ASSERT_NE(card, nullptr);
    // The name is changed along with the emptied box, so a command that merely skipped the pages
    // and wrote the rest would be noticed in the stored row.
    card->Edit1->setText("Не записать");
    card->SpinPages->clear();
    for (TCardCommand command : {TCardCommand::Update, TCardCommand::AddNew}) {
        // Cleared on each turn, so the size check counts the messages of one command only.
        m_reported.clear();
        card->Execute(command);
        ASSERT_EQ(m_reported.size(), 1);
        EXPECT_TRUE(m_reported[0].contains("«Листов»")) << m_reported[0].toStdString();
    }
    EXPECT_EQ(count("Detailes"), details);
    EXPECT_EQ(db().rows("SELECT named, pages FROM Detailes WHERE id = 1").value(0), stored);
    // The refused "add" must not have moved the card off detail 1 either.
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
    EXPECT_EQ(card->PersonBoxes[0]->text(), "Попов Дмитрий Александрович");
    EXPECT_EQ(card->PersonBoxes[1]->text(), "Васильев Игорь Михайлович");
    EXPECT_FALSE(card->DateEdit1->IsEmptyDate());
    EXPECT_EQ(card->DateEdit1->date(), QDate(2022, 10, 17));
    ASSERT_NE(card->Tabs, nullptr);
    EXPECT_EQ(card->Tabs->tabText(0), "Свойства детали");
    EXPECT_EQ(card->Tabs->tabText(1), "Заготовка");

    // Changing nothing writes nothing; changing the note writes only it.
    card->Execute(TCardCommand::Update);
    // Only the note differs from what was loaded; the row read below shows that cipher and name
    // kept their values.
    card->edDesc->setText("Поковка");
    card->Execute(TCardCommand::Update);
    EXPECT_EQ(db().rows("SELECT cipher, named, description FROM Detailes WHERE id = 1").value(0),
              (QStringList{"ВТР.111.001", "Корпус спиральный", "Поковка"}));

    // Counted before the card without parameters is used, so its insert is visible as details + 1.
    const int details = db().intValue("SELECT COUNT(*) FROM Detailes");
    auto *empty = openForm<TFCardDetail>(" Изменить деталь");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->Edit2->text().isEmpty());
    // A change card opened without an id holds -1, not the 0 left by a delete. Update treats -1 as
    // a new item and inserts it.
    EXPECT_EQ(empty->Logic().Record().id.Value(), -1);
    empty->Edit2->setText("БЕЗ.ИД");
    empty->Execute(TCardCommand::Update); // the id is -1: inserts
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Detailes"), details + 1);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Detailes WHERE cipher = 'БЕЗ.ИД'"), 1);

    // In new mode, "Изменить" before anything was added does nothing.
    auto *fresh = openForm<TFCardDetail>(" Новая деталь");
    fresh->Edit2->setText("НЕ.ЗАПИСАНО");
    fresh->Execute(TCardCommand::Update);
    // Still the one row added by "БЕЗ.ИД"; the card in new mode has contributed nothing.
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Detailes"), details + 1);
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
}

TEST_P(ItemCardsTest, TheDrawingIsViewedOnlyForAPathThatIsNotBlankAndTheProductCardSwitchesTheCommand)
{
    auto *product = openForm<TFCardIzdelie>("Новое изделие");
    ASSERT_NE(product, nullptr);
    QAction *look = product->Action(TCardCommand::LookPicture);
    EXPECT_FALSE(look->isEnabled());
    product->edFileName->setText("   ");
    // The action follows whether the box holds any characters at all, so three spaces enable it.
    // The test for a blank path happens only when the command is executed.
    EXPECT_TRUE(look->isEnabled());
    product->Execute(TCardCommand::LookPicture);
    EXPECT_TRUE(m_reported.isEmpty()) << "a blank path starts no viewer";
    product->edFileName->setText("/tmp/чертёж; rm -rf ~.dwg");
    product->Execute(TCardCommand::LookPicture);
    // Opening a drawing leaves "open " plus the path in m_reported. The path must arrive whole,
    // with its spaces and semicolon, as one string.
    EXPECT_EQ(m_reported, QStringList{"open /tmp/чертёж; rm -rf ~.dwg"});
    product->edFileName->clear();
    EXPECT_FALSE(look->isEnabled());

    // Replaces the file dialog by a function that answers at once from the folder it is given. For
    // "/srv/drawings/old.dwg" the card must pass "/srv/drawings", which gives
    // "/srv/drawings/chosen.dwg".
    SetFileChooser([](QWidget *, const TFileDialogStart &start) { return start.Folder + "/chosen.dwg"; });
    auto *unit = openForm<TFCardCE>(" Новая сборочная единица");
    unit->edFileName->setText("/srv/drawings/old.dwg");
    unit->Execute(TCardCommand::ChooseFileName);
    EXPECT_EQ(unit->edFileName->text(), "/srv/drawings/chosen.dwg");
}

TEST_P(ItemCardsTest, HostileTextInEveryFieldIsStoredAsTypedAndTouchesNoOtherRow)
{
    // Reads the listed tables completely, each row prefixed with its table name and sorted by its
    // first column, so that two snapshots can be compared as plain lists.
    const auto snapshot = [this] {
        QList<QStringList> all;
        for (const QString &table : QStringList{"Izdelie", "CE", "Detailes", "Standartes", "Materiales", "Shoping",
                                                "Documents", "Peoples", "Type_blank"} + Schema::LinkTableNames())
            for (const QStringList &row : db().rows("SELECT * FROM " + table + " ORDER BY 1"))
                all.append(QStringList{table} + row);
        return all;
    };
    const QList<QStringList> before = snapshot();
    // The 9 characters of quotes and comment marks plus 991 letters make 1000, which the assertion
    // below confirms.
    const QString note = QString("Ё'\";--/* ") + QString(991, u'ж');
    ASSERT_EQ(note.size(), 1000);
    // The order of these five texts is shared by the boxes array, the SELECT list and the shown
    // array further down. Changing one of them means changing all four.
    const QStringList texts = {"ВТР'001\"; DROP TABLE Detailes; --", "Ёж /* не комментарий */ '' --", "А'4",
                               note, "/srv/чертежи/Ё'; rm -rf ~/" + QString(960, u'п') + ".dwg"};
    auto *card = openForm<TFCardDetail>(" Новая деталь");
    ASSERT_NE(card, nullptr);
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
    // row[0] is the table name added by the snapshot and row[1] the first column, here the id.
    // Only the newly added detail is taken out; whatever else differs makes the comparison fail.
    after.removeIf([&](const QStringList &row) { return row[0] == "Detailes" && row[1] == QString::number(id); });
    EXPECT_EQ(after, before) << "no other row changed";

    // A note longer than its column is refused with a message naming it; nothing is written.
    again->edDesc->setText(QString(5000, u'я'));
    again->Execute(TCardCommand::Update);
    ASSERT_EQ(m_reported.size(), 1);
    EXPECT_TRUE(m_reported[0].contains("description")) << m_reported[0].toStdString();
    // Comparing with the full old note also rules out that the long text was cut to fit and
    // stored.
    EXPECT_EQ(db().value("SELECT description FROM Detailes WHERE id = " + QString::number(id)), note);
    const int details = db().intValue("SELECT COUNT(*) FROM Detailes");
    again->Execute(TCardCommand::AddNew);
    // m_reported is not cleared between the two commands, so the refused insert brings the count
    // from 1 to 2.
    EXPECT_EQ(m_reported.size(), 2);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Detailes"), details);
    EXPECT_EQ(again->Logic().Record().id.Value(), id) << "a refused insert leaves the card on its item";
}

TAVREL_DB_TEST_SUITE(ItemCardsTest);

} // namespace
