// What the cards decide, without a database or a window.
#include "cards/cardcommon.h"
#include "cards/itemcardlogic.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(ItemCardTable, EveryKindHasOneCardWhoseAliasesBeginWithABlankExceptTheProduct)
{
    ASSERT_EQ(ItemCards().size(), 7);
    for (const TItemCardInfo &card : ItemCards()) {
        const bool product = card.Kind == TItemKind::Izdelie;
        EXPECT_EQ(card.NewAlias.startsWith(u' '), !product) << card.ClassName.toStdString();
        EXPECT_EQ(card.ChangeAlias.startsWith(u' '), !product) << card.ClassName.toStdString();
        EXPECT_EQ(&ItemCard(card.Kind), &card);
        EXPECT_EQ(ItemCardAliases(card), card.NewAlias + ";" + card.ChangeAlias);
    }
    EXPECT_EQ(ItemCard(TItemKind::Detailes).NewAlias, " Новая деталь");
    EXPECT_EQ(ItemCard(TItemKind::Documents).ChangeAlias, " Изменить документацию");
}

TEST(ItemCardTable, TheModeComesFromTheAliasAndTheToolBarFromTheKind)
{
    const TItemCardInfo &detail = ItemCard(TItemKind::Detailes);
    EXPECT_TRUE(TItemCardLogic(detail, " Изменить деталь").ChangeMode());
    EXPECT_FALSE(TItemCardLogic(detail, " Новая деталь").ChangeMode());
    EXPECT_FALSE(TItemCardLogic(detail, "Изменить деталь").ChangeMode()); // the link card's alias

    const auto hints = [](TItemKind kind) {
        QStringList out;
        for (const TCardCommandInfo &info : ItemCardCommands(ItemCard(kind)))
            out.append(QString::fromLatin1(info.Name) + "=" + info.Hint);
        return out.join(", ");
    };
    EXPECT_EQ(hints(TItemKind::Detailes),
              "cardAddNew=Добавить, cardUpdate=Изменить, cardDelite=Удалить, LookThroutPicture=Просмотр чертежа, "
              "ChoosePeople=Выбор персоны, ChooseFileName=Вберите файл, ChangeBloom=Тип заготовки, cardExit=Выход");
    EXPECT_EQ(hints(TItemKind::CE), "cardAddNew=Добавить, cardUpdate=Изменить, cardDelite=Удалить, "
                                    "LookThroutPicture=Просмотр чертеха, ChoosePeople=Выбор персоны, "
                                    "ChooseFileName=Выберите файл, cardExit=Выход");
    EXPECT_EQ(hints(TItemKind::Materiales), "cardAddNew=Добавить, cardUpdate=Изменить, cardDelite=Удалить, cardExit=Выход");
}

TEST(PeopleChooser, ParametersAndResultsAreReadWithBounds)
{
    const TFormParams params = PeopleChooserParams(4);
    ASSERT_EQ(params.size(), 2);
    EXPECT_EQ(params[0].first, "Id=4");
    EXPECT_EQ(params[1].first, "TableName=Peoples");

    struct Case
    {
        QStringList results;
        bool chosen;
        QString name;
        int id;
    };
    const Case cases[] = {
        {{}, false, {}, 0},
        {{"Попов Дмитрий Александрович"}, false, {}, 0}, // no id: the field stays
        {{"Попов Дмитрий Александрович", "3"}, true, "Попов Дмитрий Александрович", 3},
        {{"Некто", "x"}, true, "Некто", 1}, // not a number counts as 1
        {{"Некто", ""}, true, "Некто", 1},
        {{"Некто", " 7 ", "more"}, true, "Некто", 7},
    };
    for (const Case &c : cases) {
        const std::optional<TPersonChoice> person = PersonFromResults(c.results);
        ASSERT_EQ(person.has_value(), c.chosen) << c.results.join("|").toStdString();
        if (person) {
            EXPECT_EQ(person->Name, c.name);
            EXPECT_EQ(person->Id, c.id);
        }
    }
}

TEST(DrawingFile, TheDialogStartsBesideTheBoxsPathThenTheEditorThenHome)
{
    const TFileDialogStart fromBox = DrawingDialogStart("/srv/drawings/a b/ВТР.111.001.dwg", "/opt/cad/bin/cad");
    EXPECT_EQ(fromBox.Folder, "/srv/drawings/a b");
    EXPECT_EQ(fromBox.Selected, "ВТР.111.001.dwg");
    const TFileDialogStart fromEditor = DrawingDialogStart("", "/opt/cad/bin/cad");
    EXPECT_EQ(fromEditor.Folder, "/opt/cad/bin");
    EXPECT_TRUE(fromEditor.Selected.isEmpty());
    EXPECT_EQ(DrawingDialogStart("", "").Folder, QDir::homePath());

    EXPECT_FALSE(CanViewDrawing(""));
    EXPECT_FALSE(CanViewDrawing("   \t"));
    EXPECT_TRUE(CanViewDrawing(" a.dwg"));
}

} // namespace
