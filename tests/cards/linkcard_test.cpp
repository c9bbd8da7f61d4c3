// The link card and the quantity dialog with the main window's tree, on both backends.
#include "cardstest.h"

#include "cards/faskanumber.h"
#include "cards/fcardarticle.h"
#include "cards/kvoedits.h"

#include "app/commands.h"
#include "app/itemdrag.h"
#include "app/structuremodel.h"
#include "app/structuretree.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using C = TTavrelCommand;

// Opens cards through the tree's commands and the quantity dialog through a drop, then checks the
// outcome in the database rows, in the messages gathered in m_log and, where an item is added or
// removed, in the tree. A test usually gets its card from fromTree, types into its fields and runs
// a card command with Execute. The logs and reports pile up during a test, so they are cleared
// before a step whose own output is to be compared. The ids written into the tests are those of
// the demo data, where unit 2, the pump body, stands in unit 1 of product 1. Nodes are looked up
// again after a write, because the tree may have replaced them.
class LinkCardTest : public CardsTest
{
protected:
    // The link card a tree command opens for the selected node.
    TFCardArticle *fromTree(const QModelIndex &node, TTavrelCommand command)
    {
        // Execute is given no node, so the selection is what tells the command where to act.
        select(node);
        // Cards opened earlier in a test may still be there, so the new one is found as the first
        // form missing from this snapshot. The result is null when no form was added or when the
        // new form is of another class.
        const QList<TRForm *> before = childForms();
        m_window->Execute(command);
        for (TRForm *form : childForms())
            if (!before.contains(form))
                return qobject_cast<TFCardArticle *>(form);
        return nullptr;
    }
    // Sets just these two fields; the quantity, zone and position keep what the card opened with.
    static void fill(TFCardArticle *card, const QString &cipher, const QString &named)
    {
        card->EditCipher->setText(cipher);
        card->EditNamed->setText(named);
    }
    // Each pair is a table and an id, from the root down. The messages name the same path from the
    // other end, as in "CE:2 CE:1 Izdelie:1". Call it again after a write instead of keeping the
    // old index.
    QPersistentModelIndex pumpBody() const { return openDown({{"Izdelie", 1}, {"CE", 1}, {"CE", 2}}); }
};

TEST_P(LinkCardTest, ANewDetailMadeFromTheTreeOnAUnitStandsUnderItWithItsQuantityZoneAndPosition)
{
    QPersistentModelIndex body = pumpBody();
    ASSERT_TRUE(body.isValid());
    TFCardArticle *card = fromTree(body, C::NewDetail);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "Новая деталь");
    EXPECT_EQ(card->EditRoot->text(), "ВТР.111.000 Корпус насоса");
    // The parent comes from the node the card was opened on, so the user cannot change it here.
    EXPECT_FALSE(card->RootGroup->isEnabled());
    EXPECT_EQ(card->SENum->value(), 1);

    fill(card, "ВТР.111.009", "Шпилька");
    card->SENum->setValue(3);
    card->dseZone->setText("B2");
    card->dsePosition->setText("7");
    // Drops whatever opening and filling the card logged, so the comparison below sees only what
    // AddNew sends.
    m_log.entries.clear();
    card->Execute(TCardCommand::AddNew);
    ASSERT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
    const int id = card->Logic().Record().id.Value();
    ASSERT_GT(id, 0);
    // The whole result is compared, so a second link row for the same pair would fail here as well
    // as a wrong value.
    EXPECT_EQ(db().rows("SELECT num, zone, position FROM CE_Detailes_tree WHERE id_parent = 2 AND id_child = "
                        + QString::number(id)),
              (QList<QStringList>{{"3", "B2", "7"}}));
    // The order counts too: first the message with the new item's id, then the one with the path
    // from the changed unit up to its product.
    EXPECT_EQ(m_log.only({"08dc", "0432"}),
              (QStringList{"08dc " + QString::number(id), "0432 CE:2 CE:1 Izdelie:1"}));
    body = pumpBody(); // the tree may have read the unit again
    ASSERT_TRUE(body.isValid());
    waitForTree();
    EXPECT_TRUE(childNode(body, "Detailes", id).isValid());
}

TEST_P(LinkCardTest, ANewUnitMadeInsideAProductAppearsUnderItWithoutAReload)
{
    QPersistentModelIndex product = rootNode(2);
    ASSERT_TRUE(product.isValid());
    // The product is opened before the unit is made, so the new row has to join children that are
    // already on show.
    open(product);
    TFCardArticle *card = fromTree(product, C::NewCE);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->NamedGroup->title(), "Наименование входящего узла");
    fill(card, "ВТР.230.000", "Кожух");
    card->Execute(TCardCommand::AddNew);
    const int id = card->Logic().Record().id.Value();
    ASSERT_GT(id, 0);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Izdelie_CE_tree WHERE id_parent = 2 AND id_child = "
                            + QString::number(id)),
              1);
    // Adding a unit also creates its assembly drawing in Documents, under the unit's cipher with
    // "СБ" added: ВТР.230.000 gives ВТР.230.000СБ.
    EXPECT_EQ(db().value("SELECT named FROM Documents WHERE cipher = 'ВТР.230.000СБ'"), "Сборочный чертеж");
    waitForTree();
    EXPECT_TRUE(childNode(rootNode(2), "CE", id).isValid());
}

TEST_P(LinkCardTest, ADuplicateIsLinkedOnYesAndADeclinedOneLeavesTheCardOnItsOwnItem)
{
    // Taken before any attempt, to show at the end that answering Yes links the existing detail
    // and inserts no second one.
    const int details = db().intValue("SELECT COUNT(*) FROM Detailes");
    // Detail 12 (ВТР.112.002 Колесо рабочее) stands in the rotor, not in the pump body.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Cancel}) {
        TFCardArticle *card = fromTree(pumpBody(), C::NewDetail);
        ASSERT_NE(card, nullptr);
        fill(card, "ВТР.112.002", "Колесо рабочее");
        // The question is modal and holds Execute until it is answered, so the call has to run
        // inside answerBox. What comes back is the box's title and text joined by " | ".
        const QString asked = answerBox(answer, [&] { card->Execute(TCardCommand::AddNew); });
        EXPECT_EQ(asked, "Дубликат (Деталь ) | Деталь ВТР.112.002 уже существует.\nДобавить ДСЕ в ВТР.111.000 ?");
        EXPECT_EQ(card->Logic().Record().id.Value(), 0);
        // "Изменить" afterwards must not write the typed values into detail 12.
        card->EditNamed->setText("Чужое имя");
        card->Execute(TCardCommand::Update);
        EXPECT_EQ(db().value("SELECT named FROM Detailes WHERE id = 12"), "Колесо рабочее");
        // The card still holds typed values that were not saved, so leaving it asks first; Discard
        // answers that, and the next pass starts with a new card.
        answerBox(QMessageBox::Discard, [&] { card->Execute(TCardCommand::Exit); });
    }
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree WHERE id_parent = 2 AND id_child = 12"), 0);

    TFCardArticle *card = fromTree(pumpBody(), C::NewDetail);
    fill(card, "ВТР.112.002", "Колесо рабочее");
    card->SENum->setValue(2);
    m_log.entries.clear();
    answerBox(QMessageBox::Yes, [&] { card->Execute(TCardCommand::AddNew); });
    // On Yes the card takes over the existing record, while after No or Cancel its id stayed 0.
    EXPECT_EQ(card->Logic().Record().id.Value(), 12);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Detailes"), details);
    EXPECT_EQ(db().value("SELECT num FROM CE_Detailes_tree WHERE id_parent = 2 AND id_child = 12"), "2");
    // "08dc" is in the filter to show that it is absent: a linked duplicate is no new item, so
    // only the link and the unit's path are announced.
    EXPECT_EQ(m_log.only({"0957", "0432", "08dc"}), (QStringList{"0957 12", "0432 CE:2 CE:1 Izdelie:1"}));
    waitForTree();
    EXPECT_TRUE(childNode(pumpBody(), "Detailes", 12).isValid());
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
}

TEST_P(LinkCardTest, AUnitTypedIntoItsOwnPartAndLinkedOnYesIsRefused)
{
    // The pump unit 1 contains its body, unit 2: a new unit in the body with
    // the pump's cipher and name, linked on Yes, would contain itself.
    TFCardArticle *card = fromTree(pumpBody(), C::NewCE);
    ASSERT_NE(card, nullptr);
    fill(card, "ВТР.110.000", "Насос центробежный НЦ 50-32-160");
    m_log.entries.clear();
    QString asked;
    // The lambda answers the duplicate question with Yes. The returned list must be empty, so the
    // refusal has to arrive through m_reported and not as one more box.
    const QStringList unexpected = withModalWatch(1, [&] { card->Execute(TCardCommand::AddNew); },
                                                  [&](QWidget *modal) {
                                                      auto *box = qobject_cast<QMessageBox *>(modal);
                                                      ASSERT_NE(box, nullptr);
                                                      asked = box->windowTitle();
                                                      box->button(QMessageBox::Yes)->click();
                                                  });
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join('\n').toStdString();
    EXPECT_EQ(asked, "Дубликат (Сборочная единица )");
    ASSERT_EQ(m_reported.size(), 1) << m_reported.join('\n').toStdString();
    EXPECT_TRUE(m_reported[0].contains("ВТР.110.000")) << m_reported[0].toStdString();
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM CE_CE_tree WHERE id_parent = 2 AND id_child = 1"), 0);
    EXPECT_TRUE(m_log.only({"0956", "08d2", "0432"}).isEmpty()) << m_log.entries.join(", ").toStdString();
    // Yes alone does not tie the card to unit 1: with the link refused it still has no record,
    // unlike the linked detail 12 in the test above.
    EXPECT_EQ(card->Logic().Record().id.Value(), 0);
}

TEST_P(LinkCardTest, ChangingOnlyTheQuantityUpdatesTheLinkAndAnnouncesTheLinkNotTheItem)
{
    QPersistentModelIndex body = pumpBody();
    QPersistentModelIndex detail = childNode(body, "Detailes", 3);
    ASSERT_TRUE(detail.isValid());
    // IdTree is the id of the row in CE_Detailes_tree, not of detail 3. The quantity belongs to
    // that row, so the same detail can have another quantity in another unit.
    const int linkId = item(detail).IdTree;
    TFCardArticle *card = fromTree(detail, C::UpdateDetail);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "Изменить деталь");
    EXPECT_EQ(card->EditCipher->text(), "ВТР.111.003");
    EXPECT_EQ(card->EditRoot->text(), "ВТР.111.000 Корпус насоса");
    EXPECT_EQ(card->PersonBoxes[0]->text(), "Попов Дмитрий Александрович");
    m_log.entries.clear();
    card->SENum->setValue(5);
    card->Execute(TCardCommand::Update);
    EXPECT_EQ(db().value("SELECT num FROM CE_Detailes_tree WHERE id = " + QString::number(linkId)), "5");
    // "08de" is asked for to show that it was not sent, as the detail itself did not change. The
    // link's message carries the detail's id, 3, and not linkId.
    EXPECT_EQ(m_log.only({"0957", "08de"}), QStringList{"0957 3"});

    // A quantity that is no whole number from 1 to 999999 is refused before anything is written.
    m_log.entries.clear();
    // An emptied field is the case of a quantity that cannot be read. The database must keep the 5
    // written above, and no message may go out.
    card->SENum->clear();
    card->Execute(TCardCommand::Update);
    ASSERT_EQ(m_reported.size(), 1);
    EXPECT_TRUE(m_reported[0].contains("от 1 до 999999")) << m_reported[0].toStdString();
    EXPECT_TRUE(m_log.entries.isEmpty());
    EXPECT_EQ(db().value("SELECT num FROM CE_Detailes_tree WHERE id = " + QString::number(linkId)), "5");

    // The item deleted by someone else: the change is refused as a row
    // deleted meanwhile, the values stay.
    m_reported.clear();
    // Removed by plain SQL and not through a card, to play the part of another session.
    db().exec("DELETE FROM Detailes WHERE id = 3");
    card->SENum->setValue(6);
    card->EditNamed->setText("Кольцо новое");
    // The conflict has a dialog of its own, whose text is returned here, so m_reported has to stay
    // empty.
    const QString shown = answerConflict("BackToEditing", [&] { card->Execute(TCardCommand::Update); });
    EXPECT_TRUE(shown.contains("эту запись удалили в другом сеансе")) << shown.toStdString();
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
    EXPECT_EQ(card->EditNamed->text(), "Кольцо новое");
    EXPECT_TRUE(m_log.only({"08de"}).isEmpty());
}

TEST_P(LinkCardTest, AChangeWhoseLinkWasDeletedMeanwhileWritesNothingAndAnnouncesNothing)
{
    QPersistentModelIndex detail = childNode(pumpBody(), "Detailes", 3);
    ASSERT_TRUE(detail.isValid());
    const int linkId = item(detail).IdTree;
    TFCardArticle *card = fromTree(detail, C::UpdateDetail);
    ASSERT_NE(card, nullptr);
    // Only the link goes; detail 3 itself remains, so its new name could still be written on its
    // own. The checks below require that it is not.
    db().exec("DELETE FROM CE_Detailes_tree WHERE id = " + QString::number(linkId));
    m_log.entries.clear();
    card->EditNamed->setText("Кольцо новое");
    card->SENum->setValue(6);
    const QString shown = answerConflict("BackToEditing", [&] { card->Execute(TCardCommand::Update); });
    EXPECT_TRUE(shown.contains("Ничего не записано")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Количество: было ")) << shown.toStdString();
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
    // The old name shows that item and link are saved together or not at all: the missing link
    // also holds back the change of name.
    EXPECT_EQ(db().value("SELECT named FROM Detailes WHERE id = 3"), "Кольцо уплотняющее");
    EXPECT_TRUE(m_log.entries.isEmpty()) << m_log.entries.join(", ").toStdString();
    // The card keeps the typed values: once the link is back, "Изменить" writes the name too.
    EXPECT_EQ(card->EditNamed->text(), "Кольцо новое");
    // The row comes back under its old id, the one the card was opened with. Its quantity is 1, so
    // the 6 found below can only come from the card's second attempt.
    db().exec("INSERT INTO CE_Detailes_tree (id, id_parent, id_child, num) VALUES (" + QString::number(linkId)
              + ", 2, 3, 1)");
    m_reported.clear();
    card->Execute(TCardCommand::Update);
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
    EXPECT_EQ(db().value("SELECT named FROM Detailes WHERE id = 3"), "Кольцо новое");
    EXPECT_EQ(db().value("SELECT num FROM CE_Detailes_tree WHERE id = " + QString::number(linkId)), "6");
    // Name and quantity both changed this time, so both messages are sent, the item's before the
    // link's. A change of quantity alone sends only the second.
    EXPECT_EQ(m_log.only({"08de", "0957"}), (QStringList{"08de 3", "0957 3"}));
}

TEST_P(LinkCardTest, ANewItemWithoutCipherAndNameIsRefusedNamingTheFields)
{
    // A detail may be identified by cipher or name, so its message names both fields; a material
    // has only the name.
    for (const auto &[command, fields] :
         {std::pair{C::NewDetail, QString("«Шифр чертежа» или «Наименование входящего узла»")},
          std::pair{C::NewMaterial, QString("«Обозначение входящего материала»")}}) {
        TFCardArticle *card = fromTree(pumpBody(), command);
        ASSERT_NE(card, nullptr);
        // Taken from the card's own kind, so the same loop body counts the right table for either
        // command.
        const QString table = Schema::TableName(card->Logic().Card().Kind);
        const int before = db().intValue("SELECT COUNT(*) FROM " + table);
        m_reported.clear();
        card->Execute(TCardCommand::AddNew);
        ASSERT_EQ(m_reported.size(), 1);
        EXPECT_TRUE(m_reported[0].contains(fields)) << m_reported[0].toStdString();
        EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM " + table), before);
        // Nothing was typed into this card, so no question about unsaved values is expected and
        // answerBox is not needed.
        card->Execute(TCardCommand::Exit);
    }
}

TEST_P(LinkCardTest, ShortKindsHideTheSignersAndAMaterialKeepsItsMarkingInTheName)
{
    TFCardArticle *card = fromTree(pumpBody(), C::NewMaterial);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->NamedGroup->title(), "Обозначение входящего материала");
    EXPECT_FALSE(card->CipherGroup->isEnabled());
    EXPECT_FALSE(card->Tabs->isTabVisible(1));
    EXPECT_FALSE(card->dseFormat->isEnabled());
    EXPECT_FALSE(card->Action(TCardCommand::ChoosePeople)->isEnabled());
    EXPECT_FALSE(card->Action(TCardCommand::LookPicture)->isEnabled());
    // The slash, the quotes and the "Ё" must reach the database unchanged, and the whole text must
    // stay in named while cipher is stored empty.
    card->EditNamed->setText("Лист 2 ГОСТ 19903-2015 / Ст3сп \"Ё\"");
    card->Execute(TCardCommand::AddNew);
    const int id = card->Logic().Record().id.Value();
    ASSERT_GT(id, 0);
    EXPECT_EQ(db().rows("SELECT cipher, named FROM Materiales WHERE id = " + QString::number(id)),
              (QList<QStringList>{{"", "Лист 2 ГОСТ 19903-2015 / Ст3сп \"Ё\""}}));
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM CE_Materiales_tree WHERE id_parent = 2 AND id_child = "
                            + QString::number(id)),
              1);
}

TEST_P(LinkCardTest, ADeletedDetailDisappearsFromEveryOpenParent)
{
    // Detail 4 stands in the pump body (unit 2) and in unit 12.
    QPersistentModelIndex other = openDown({{"Izdelie", 2}, {"CE", 11}, {"CE", 12}});
    ASSERT_TRUE(other.isValid());
    waitForTree();
    // Makes sure the detail is on show under unit 12 before it is deleted; otherwise its absence
    // at the end would prove nothing.
    ASSERT_TRUE(childNode(other, "Detailes", 4).isValid());
    QPersistentModelIndex detail = childNode(pumpBody(), "Detailes", 4);
    ASSERT_TRUE(detail.isValid());
    TFCardArticle *card = fromTree(detail, C::UpdateDetail);
    ASSERT_NE(card, nullptr);
    // The 2 places are the pump body and unit 12, the two parents looked at in this test.
    EXPECT_EQ(answerBox(QMessageBox::Ok, [&] { card->Execute(TCardCommand::Delete); }),
              "Удаление детали | Удалить ВТР.111.004 Прокладка ?\n"
              "Применяется в 2 местах; эти связи тоже будут удалены.");
    EXPECT_EQ(card->Logic().Record().id.Value(), 0);
    // Runs the event loop for a moment, so that work queued by the deletion is done before the
    // tree is examined.
    QTest::qWait(50);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Detailes WHERE id = 4"), 0);
    waitForTree();
    EXPECT_FALSE(childNode(pumpBody(), "Detailes", 4).isValid());
    waitForTree();
    EXPECT_FALSE(childNode(openDown({{"Izdelie", 2}, {"CE", 11}, {"CE", 12}}), "Detailes", 4).isValid());
}

TEST_P(LinkCardTest, ADropAsksForTheQuantityAddsOneLinkAndRefusesAUnitInsideItself)
{
    QPersistentModelIndex body = pumpBody();
    // The row of the list of lists for detail 40 (the drop shows the item as
    // the database holds it).
    const QStringList stored = db().rows("SELECT cipher, named FROM Detailes WHERE id = 40").value(0);
    ASSERT_EQ(stored.size(), 2);
    TIzd item;
    item.Id = 40;
    item.TableName = "Detailes";
    item.Cipher = stored[0];
    item.Named = stored[1];
    std::unique_ptr<QMimeData> data(MakeItemDrag(item));
    select(body);
    m_window->setGeometry(0, 0, 400, 300); // its centre is not the desktop's

    // Texts that are no quantity are refused in the dialog; Отказ then writes nothing.
    QStringList refused;
    withModal([&] { m_window->Drop(body, data.get()); },
              [&](QWidget *modal) {
                  auto *dialog = qobject_cast<TFAskNumber *>(modal);
                  // A failed ASSERT leaves only this lambda; the test itself goes on after
                  // withModal.
                  ASSERT_NE(dialog, nullptr);
                  // Its own caption: "Количество вхождений" is the entry count's.
                  EXPECT_EQ(dialog->windowTitle(), "Вхождение в узел");
                  EXPECT_EQ(dialog->ItemLabel->text(), "детали");
                  EXPECT_EQ(dialog->DT->text(), stored[0] + ' ' + stored[1]);
                  EXPECT_EQ(dialog->ParentLabel->text(), "в сборочную единицу");
                  EXPECT_EQ(dialog->CE->text(), "ВТР.111.000 Корпус насоса");
                  // Centred on the desktop, wherever the main window stands.
                  const QPoint centre = dialog->screen()->availableGeometry().center();
                  // manhattanLength is |dx| + |dy|, so being off by 2 across and 2 down still
                  // passes, while 3 and 2 does not. The slack allows for rounding and window
                  // frames.
                  EXPECT_LE((dialog->frameGeometry().center() - centre).manhattanLength(), 4)
                      << dialog->frameGeometry().center().x() << "," << dialog->frameGeometry().center().y();
                  // TAVREL_SCREENSHOT_DIR: where to leave a picture of the dialog to look at.
                  if (const QString folder = qEnvironmentVariable("TAVREL_SCREENSHOT_DIR"); !folder.isEmpty()) {
                      EXPECT_TRUE(dialog->grab().save(folder + "/quantity-dialog.png"));
                  }
                  dialog->SE->setText("0");
                  EXPECT_FALSE(dialog->YesButton->isEnabled());
                  // click() does nothing on a disabled button, so a report for each of these seven
                  // texts also shows that the button was enabled for it, the empty text included.
                  for (const QString &text : QStringList{"abc", "2.5", "", "-3", "+3", "100000000", "3 4"}) {
                      dialog->SE->setText(text);
                      dialog->YesButton->click();
                      EXPECT_TRUE(dialog->isVisible()) << text.toStdString();
                  }
                  // Copied before Отказ is pressed, so that only the refusals of the seven texts
                  // are counted. The "0" adds none, as its button is disabled and not clicked.
                  refused = m_reported;
                  dialog->CancelButton->click();
              });
    EXPECT_EQ(refused.size(), 7);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree WHERE id_child = 40 AND id_parent = 2"), 0);

    m_log.entries.clear();
    withModal([&] { m_window->Drop(pumpBody(), data.get()); },
              [&](QWidget *modal) {
                  auto *dialog = qobject_cast<TFAskNumber *>(modal);
                  dialog->SE->setText("4");
                  // The apostrophe would end a string literal if the value were pasted into the
                  // SQL text; it has to be stored exactly as typed.
                  dialog->dseZone->setText("A'1");
                  dialog->dsePosition->setText("12");
                  dialog->YesButton->click();
              });
    EXPECT_EQ(db().rows("SELECT num, zone, position FROM CE_Detailes_tree WHERE id_child = 40 AND id_parent = 2"),
              (QList<QStringList>{{"4", "A'1", "12"}}));
    EXPECT_EQ(m_log.only({"0957", "0432"}), (QStringList{"0957 40", "0432 CE:2 CE:1 Izdelie:1"}));
    waitForTree();
    EXPECT_TRUE(childNode(pumpBody(), "Detailes", 40).isValid());

    // The pump unit 1 dropped into its own body: refused before anything is asked.
    TIzd unit;
    unit.Id = 1;
    unit.TableName = "CE";
    unit.Cipher = "ВТР.110.000";
    unit.Named = "Насос центробежный НЦ 50-32-160";
    std::unique_ptr<QMimeData> unitData(MakeItemDrag(unit));
    m_messages.clear();
    // Called without withModal, as no dialog may open here: the refusal is expected in m_messages.
    // Unit 1 already contains unit 2, so this link would close the loop 1, 2, 1.
    m_window->Drop(pumpBody(), unitData.get());
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains("ВТР.110.000")) << m_messages[0].toStdString();
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM CE_CE_tree WHERE id_parent = 2 AND id_child = 1"), 0);
}

TAVREL_DB_TEST_SUITE(LinkCardTest);

} // namespace
