// What the cards decide, without a database or a window.
#include "cards/cardcommon.h"
#include "cards/faskanumber.h"
#include "cards/itemcardlogic.h"
#include "cards/linkcardlogic.h"
#include "cards/peopleslogic.h"
#include "cards/referencelogic.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The blank keeps the item cards' aliases apart from those of the link cards, which are otherwise
// spelt alike, for example " Изменить деталь" and "Изменить деталь".
TEST(ItemCardTable, EveryKindHasOneCardWhoseAliasesBeginWithABlankExceptTheProduct)
{
    ASSERT_EQ(ItemCards().size(), 7);
    for (const TItemCardInfo &card : ItemCards()) {
        const bool product = card.Kind == TItemKind::Izdelie;
        EXPECT_EQ(card.NewAlias.startsWith(u' '), !product) << card.ClassName.toStdString();
        EXPECT_EQ(card.ChangeAlias.startsWith(u' '), !product) << card.ClassName.toStdString();
        // Compares addresses, so the lookup has to return the table's own entry and not a copy.
        EXPECT_EQ(&ItemCard(card.Kind), &card);
        // The joined form uses the semicolon that the window registry splits at, with no blank
        // added after it, because that would become part of the second alias.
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

    // Joins the names into one string, so a single comparison covers both the choice of commands
    // and their order on the tool bar.
    const auto names = [](const QList<TCardCommandInfo> &commands) {
        QStringList out;
        for (const TCardCommandInfo &info : commands)
            out.append(QString::fromLatin1(info.Name));
        return out.join(", ");
    };
    // The detail has the full set. CE lacks ChangeBloom, and Materiales also lacks the commands
    // for picture, person and file.
    EXPECT_EQ(names(ItemCardCommands(ItemCard(TItemKind::Detailes))),
              "cardAddNew, cardUpdate, cardDelite, LookThroutPicture, ChoosePeople, ChooseFileName, ChangeBloom, "
              "cardExit");
    EXPECT_EQ(names(ItemCardCommands(ItemCard(TItemKind::CE))),
              "cardAddNew, cardUpdate, cardDelite, LookThroutPicture, ChoosePeople, ChooseFileName, cardExit");
    EXPECT_EQ(names(ItemCardCommands(ItemCard(TItemKind::Materiales))), "cardAddNew, cardUpdate, cardDelite, cardExit");
    EXPECT_EQ(names(LinkCardCommands()), "cardAddNew, cardUpdate, cardDelite, LookThroutPicture, cardExit");
}

// A command has one hint on every card, spelt right.
TEST(ItemCardTable, EveryCardShowsACommandWithTheSameHint)
{
    // Gathers the commands of the link card and of all item cards; the same command may occur many
    // times, and each occurrence is compared with its one entry in CardCommand.
    QList<TCardCommandInfo> shown = LinkCardCommands();
    for (const TItemCardInfo &card : ItemCards())
        shown += ItemCardCommands(card);
    for (const TCardCommandInfo &info : shown) {
        EXPECT_EQ(info.Hint, CardCommand(info.Command).Hint) << info.Name;
        // The names are C strings, so EXPECT_EQ would compare pointers instead of text.
        EXPECT_STREQ(info.Name, CardCommand(info.Command).Name);
    }
    QStringList hints;
    for (TCardCommand command : {TCardCommand::AddNew, TCardCommand::Update, TCardCommand::Delete,
                                 TCardCommand::LookPicture, TCardCommand::Exit, TCardCommand::ChoosePeople,
                                 TCardCommand::ChooseFileName, TCardCommand::ChangeBloom})
        hints.append(CardCommand(command).Hint);
    // The loop above shows only that the cards agree with the common table; this fixes the wording
    // itself.
    EXPECT_EQ(hints.join(", "), "Добавить, Изменить, Удалить, Просмотр чертежа, Выход, Выбор персоны, Выберите файл, "
                                "Тип заготовки");
}

TEST(PeopleChooser, ParametersAndResultsAreReadWithBounds)
{
    const TFormParams params = PeopleChooserParams(4);
    ASSERT_EQ(params.size(), 2);
    // Name and value travel together as one text in the first member of the pair.
    EXPECT_EQ(params[0].first, "Id=4");
    EXPECT_EQ(params[1].first, "TableName=Peoples");

    struct Case
    {
        QStringList results;
        bool chosen;
        QString name;
        int id;
    };
    // A choice needs at least two entries, name and id. Blanks around the id are ignored, so " 7 "
    // gives 7, an unreadable id becomes 1, and entries after the second are ignored.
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
    // The path is cut at its last slash: the folder to open, blank included, and the file to
    // select in it.
    const TFileDialogStart fromBox = DrawingDialogStart("/srv/drawings/a b/ВТР.111.001.dwg", "/opt/cad/bin/cad");
    EXPECT_EQ(fromBox.Folder, "/srv/drawings/a b");
    EXPECT_EQ(fromBox.Selected, "ВТР.111.001.dwg");
    // With an empty box the editor's folder serves, but the editor itself is not offered as the
    // selected file.
    const TFileDialogStart fromEditor = DrawingDialogStart("", "/opt/cad/bin/cad");
    EXPECT_EQ(fromEditor.Folder, "/opt/cad/bin");
    EXPECT_TRUE(fromEditor.Selected.isEmpty());
    EXPECT_EQ(DrawingDialogStart("", "").Folder, QDir::homePath());

    EXPECT_FALSE(CanViewDrawing(""));
    // Blanks and tabs alone count as empty; a leading blank before a name does no harm.
    EXPECT_FALSE(CanViewDrawing("   \t"));
    EXPECT_TRUE(CanViewDrawing(" a.dwg"));
}

TEST(LinkCardTable, TwelveAliasesWithoutTheBlankAndTheCaptionsByKind)
{
    const QStringList aliases = LinkCardAliases().split(';');
    EXPECT_EQ(aliases.size(), 12);
    for (const QString &alias : aliases) {
        EXPECT_FALSE(alias.startsWith(u' ')) << alias.toStdString();
        ASSERT_NE(LinkCardForAlias(alias), nullptr);
        // With a blank in front, the lookup must not lead to the same link card, or the two
        // families of aliases would run together.
        EXPECT_NE(LinkCardForAlias(" " + alias), LinkCardForAlias(alias)) << "the blank belongs to the item cards";
    }
    EXPECT_EQ(LinkCardForAlias("Изменить покупное изделие")->KindCode, 7);
    EXPECT_EQ(LinkCardForAlias("Новая стандартная деталь")->NamedCaption, "Обозначение входящей стандартной детали");
    EXPECT_EQ(LinkCardForAlias("Новая документация")->NamedCaption, "Наименование входящего документа");
    EXPECT_TRUE(TLinkCardLogic(*LinkCardForAlias("Изменить деталь"), "Изменить деталь").ChangeMode());
    // The mode follows from the alias passed in, not from the card: the same card with "Новая
    // деталь" is not in change mode.
    EXPECT_FALSE(TLinkCardLogic(*LinkCardForAlias("Изменить деталь"), "Новая деталь").ChangeMode());
    for (int code : {0, 1, 2, 6})
        EXPECT_FALSE(IsShortLinkKind(code));
    for (int code : {3, 4, 7})
        EXPECT_TRUE(IsShortLinkKind(code));
    // Separate from the short kinds: 4 and 7 are both short, yet the cipher is disabled only for
    // 4.
    EXPECT_TRUE(CipherDisabled(4));
    EXPECT_FALSE(CipherDisabled(7));
}

TEST(Quantity, OnlyAWholeNumberInItsRangeIsAQuantity)
{
    struct Case
    {
        const char *text;
        int maximum;
        int value; // 0: refused
    };
    // The maximum itself is allowed: 999999 passes and 1000000 does not. Signs, fractions, inner
    // blanks, exponents and digits of other scripts are refused, while leading zeros are fine, so
    // "0003" gives 3. The eleven-digit entry would not even fit into an int.
    const Case cases[] = {
        {"1", kCardQuantityMax, 1},       {"999999", kCardQuantityMax, 999999}, {"1000000", kCardQuantityMax, 0},
        {"99999999", kDropQuantityMax, 99999999}, {"100000000", kDropQuantityMax, 0},
        {"0", kCardQuantityMax, 0},       {"", kCardQuantityMax, 0},            {"abc", kCardQuantityMax, 0},
        {"2.5", kCardQuantityMax, 0},     {"2,5", kCardQuantityMax, 0},          {"-3", kCardQuantityMax, 0},
        {"+3", kCardQuantityMax, 0},      {"3 4", kCardQuantityMax, 0},          {"٣", kCardQuantityMax, 0},
        {"0003", kCardQuantityMax, 3},    {"99999999999", kDropQuantityMax, 0},  {"1e3", kCardQuantityMax, 0},
    };
    for (const Case &c : cases) {
        const std::optional<int> value = ParseQuantity(QString::fromUtf8(c.text), c.maximum);
        // Zero can stand for a refusal because it is never a valid quantity itself.
        EXPECT_EQ(value.value_or(0), c.value) << c.text;
    }
    EXPECT_TRUE(QuantityRefusal("2.5", kCardQuantityMax).contains("«2.5»"));
    // A looser test than ParseQuantity: "0" is stopped, but the empty text may be confirmed
    // although parsing refuses it.
    EXPECT_FALSE(CanConfirmQuantity("0"));
    EXPECT_TRUE(CanConfirmQuantity("00"));
    EXPECT_TRUE(CanConfirmQuantity(""));
}

TEST(Reference, ValuesBindAsTextForEveryCharacterTypeAndAsNumbersOtherwise)
{
    for (int type : {1, 12, -1, -8, -9, -10, 9, 10, 11, 91, 92, 93}) {
        EXPECT_TRUE(BindsAsText(type)) << type;
        // Digits at the start and quotes inside show that text passes unchanged; read as a number,
        // "0012" would lose its zeros.
        const QVariant value = ReferenceValue("0012 'x'", type);
        EXPECT_EQ(value.typeId(), QMetaType::QString) << type;
        EXPECT_EQ(value.toString(), "0012 'x'");
    }
    for (int type : {4, 5, -5, 2, 3, 6, 8}) {
        EXPECT_FALSE(BindsAsText(type)) << type;
        EXPECT_EQ(ReferenceValue(" 42 ", type).toLongLong(), 42) << type;
        // The fraction is kept for every one of these types, so the value is not cut to a whole
        // number.
        EXPECT_DOUBLE_EQ(ReferenceValue("2.5", type).toDouble(), 2.5);
        // Text that is no number raises an exception instead of being bound as zero.
        EXPECT_THROW(ReferenceValue("сорок", type), EValueRefused);
    }
    EXPECT_EQ(QuotedIdentifier("Type_blank"), "\"Type_blank\"");
    // A quote inside a name is doubled, so it cannot end the quoted identifier early.
    EXPECT_EQ(QuotedIdentifier("a\"b"), "\"a\"\"b\"");
    const TReferenceTable table{"Type_blank", "named", "id", 12};
    // ORDER BY 1 sorts by the first selected column, here the name.
    EXPECT_EQ(ReferenceSelect(table), "SELECT \"named\", \"id\" FROM \"Type_blank\" ORDER BY 1");
    EXPECT_EQ(ReferenceInsert(table), "INSERT INTO \"Type_blank\" (\"named\") VALUES (?)");
    // Only the name is bound through the placeholder; the id is an integer and is written into the
    // statement.
    EXPECT_EQ(ReferenceUpdate(table, 7), "UPDATE \"Type_blank\" SET \"named\" = ? WHERE \"id\" = 7");
    EXPECT_EQ(ReferenceResults({"Поковка", 4}), (QStringList{"Поковка", "4"}));
    // An id of 0 is left out, so the list has one entry. PersonFromResults reads a list of that
    // length as no choice.
    EXPECT_EQ(ReferenceResults({"Без ключа", 0}), QStringList{"Без ключа"});
    EXPECT_FALSE(TReferenceLogic::CanEdit(0));
    // Negative ids can be edited too; a test for greater than zero would shut them out.
    EXPECT_TRUE(TReferenceLogic::CanEdit(-3));
}

TEST(PeopleList, CommandsColumnsAndResults)
{
    QStringList commands;
    // A plus marks a command that is enabled at the start, a minus one that is not.
    for (const TPeopleCommandInfo &info : PeopleCommands())
        commands.append(info.Hint + (info.InitiallyEnabled ? "+" : "-"));
    EXPECT_EQ(commands.join("|"), "Получить  список+|Добавить в список-|Изменить-|Вернуть выбранную запись+|Выход+");
    EXPECT_EQ(PeopleColumns().at(0).Width, 100);
    EXPECT_EQ(PeopleColumns().at(3).Caption, "Идентификатор");
    EXPECT_TRUE(CanSavePerson("a", "b", "c"));
    EXPECT_FALSE(CanSavePerson("a", "", "c"));
    EXPECT_EQ(PersonResults("Попов", "Дмитрий", "Александрович", 3),
              (QStringList{"Попов Дмитрий Александрович", "3"}));
    // The separating blanks stay when parts are empty, hence the two at the end, and the id 0 is
    // dropped as in the reference results.
    EXPECT_EQ(PersonResults("Попов", "", "", 0), QStringList{"Попов  "});
}

} // namespace
