// Assembly of a specification from the link tables, on both backends.
#include "modeltest.h"

#include "spec/specsections.h"

#include "db/odbcdatetime.h"

#include <gtest/gtest.h>

namespace {

// Runs once per backend. The expected rows and the ids used below are those of the demo content,
// so a change to that content changes these tests.
class SpecAssemblyTest : public ModelDbTest
{
protected:
    TTestContent content() const override { return TTestContent::Demo; }

    // "heading" rows as "# Детали", entries as "pos|cipher|name|quantity".
    QStringList assembled(TItemKind ownerKind, int ownerId)
    {
        // Takes the same path as a real specification: read the sections of the owner from the
        // database, assemble them into `spec`, then flatten the rows to text. The title texts are
        // fixed ones, which shows that they come from the arguments and not from the owner's
        // record.
        TSpecification spec;
        AssembleSpecification(QStringLiteral("ШИФР"), QStringLiteral("Имя"), ReadSpecSections(ownerKind, ownerId), spec);
        EXPECT_EQ(spec.Cipher, QStringLiteral("ШИФР"));
        EXPECT_EQ(spec.Name, QStringLiteral("Имя"));
        QStringList rows;
        for (const TSpecificationEntry &row : spec.Rows()) {
            // The key must equal the name in headings and entries alike.
            EXPECT_EQ(row.Key, row.Node.Name);
            if (row.Node.Kind == TSpecRowKind::Heading)
                rows.append(QStringLiteral("# ") + row.Node.Name);
            else
                rows.append(QStringLiteral("%1|%2|%3|%4")
                                .arg(row.Node.Position)
                                .arg(row.Node.Cipher, row.Node.Name)
                                .arg(row.Node.Quantity));
        }
        return rows;
    }
};

} // namespace

TEST_P(SpecAssemblyTest, SectionsStandInTheirOrderWithTheirHeadingsAndRowsByPosition)
{
    // The pump casing ВТР.111.000 holds documentation, a unit, details, a
    // standard part and a material; standard parts and materials carry
    // their marking in the name and no cipher.
    const QStringList expected{
        QStringLiteral("# Документация"),
        QStringLiteral("0|ВТР.111.000СБ|Сборочный чертеж|1"),
        QStringLiteral("# Сборочные единицы"),
        QStringLiteral("1|ВТР.111.100|Уплотнение торцовое|1"),
        QStringLiteral("# Детали"),
        QStringLiteral("2|ВТР.111.001|Корпус спиральный|1"),
        QStringLiteral("3|ВТР.111.002|Крышка корпуса|1"),
        QStringLiteral("4|ВТР.111.003|Кольцо уплотняющее|1"),
        QStringLiteral("5|ВТР.111.004|Прокладка|1"),
        QStringLiteral("# Стандартные детали"),
        QStringLiteral("6||Кольцо 050-058-46-2-2 ГОСТ 9833-73|1"),
        QStringLiteral("# Материалы"),
        QStringLiteral("7||Паронит ПОН-Б 2 ГОСТ 481-80|1"),
    };
    // Positions run on through the sections (1, 2 to 5, 6, 7), and the drawing without a position
    // shows 0.
    EXPECT_EQ(assembled(TItemKind::CE, 2), expected);

    // Positions, not the order of insertion, order a section.
    db().exec(QStringLiteral("UPDATE CE_Detailes_tree SET position = 10 - position WHERE id_parent = 2"));
    // 10 - position turns 2, 3, 4, 5 into 8, 7, 6, 5, so the four details must come out in
    // reverse. The other link tables are untouched and their rows stay.
    const QStringList reordered = assembled(TItemKind::CE, 2);
    // Fatal, because the slice below counts on the same layout: index 4 is the details heading and
    // 5 to 8 are its rows.
    ASSERT_EQ(reordered.size(), expected.size());
    EXPECT_EQ(reordered.mid(5, 4), (QStringList{QStringLiteral("5|ВТР.111.004|Прокладка|1"),
                                                QStringLiteral("6|ВТР.111.003|Кольцо уплотняющее|1"),
                                                QStringLiteral("7|ВТР.111.002|Крышка корпуса|1"),
                                                QStringLiteral("8|ВТР.111.001|Корпус спиральный|1")}));

    // A product's specification reads the Izdelie_ link tables.
    const QStringList product = assembled(TItemKind::Izdelie, 3);
    // Only a few rows are checked here, enough to show that the owner kind selects the tables.
    EXPECT_EQ(product.first(), QStringLiteral("# Документация"));
    EXPECT_TRUE(product.contains(QStringLiteral("# Покупные изделия")));
    EXPECT_TRUE(product.contains(QStringLiteral("1|ВТР.110.000|Насос центробежный НЦ 50-32-160|2")));
}

TEST_P(SpecAssemblyTest, EmptyOwnersSingleSectionsAndSelfLinks)
{
    // An owner without links gives no rows at all, so a section without entries must not leave its
    // heading behind.
    const int empty = addItem(QStringLiteral("CE"), QStringLiteral("ВТР.999.000"), QStringLiteral("Пустая"));
    EXPECT_TRUE(assembled(TItemKind::CE, empty).isEmpty());
    EXPECT_TRUE(assembled(TItemKind::CE, 100000).isEmpty()); // no such unit

    // A single filled section gives a single heading. Both links have position 0, and that is
    // printed as it stands.
    const int bolts = addItem(QStringLiteral("CE"), QStringLiteral("ВТР.998.000"), QStringLiteral("Комплект"));
    addLink(QStringLiteral("CE_Standartes_tree"), bolts, 1, 4);
    addLink(QStringLiteral("CE_Standartes_tree"), bolts, 4, 4);
    EXPECT_EQ(assembled(TItemKind::CE, bolts),
              (QStringList{QStringLiteral("# Стандартные детали"), QStringLiteral("0||Болт М10-6gx40.58.019 ГОСТ 7798-70|4"),
                           QStringLiteral("0||Гайка М10-6Н.5.019 ГОСТ 5915-70|4")}));

    // A unit linked to itself does not list itself.
    addLink(QStringLiteral("CE_CE_tree"), 4, 4);
    // The link to itself is the only unit under owner 4, so once it is dropped the whole section
    // goes, heading included.
    const QStringList spring = assembled(TItemKind::CE, 4);
    EXPECT_FALSE(spring.contains(QStringLiteral("# Сборочные единицы")));
    // The bar closes the cipher column, so a longer cipher with the same start, such as a
    // drawing's with СБ, does not match.
    EXPECT_FALSE(spring.join(u'\n').contains(QStringLiteral("ВТР.111.110|")));

    // A link of quantity 0 is an entry, not a heading.
    db().exec(QStringLiteral("UPDATE CE_Detailes_tree SET num = 0 WHERE id_parent = 4 AND id_child = 9"));
    // The rows are counted by Kind here. If a quantity of 0 marked a heading, the changed detail
    // would be counted as a third one.
    TSpecification spec;
    AssembleSpecification({}, {}, ReadSpecSections(TItemKind::CE, 4), spec);
    int headings = 0;
    for (const TSpecificationEntry &row : spec.Rows())
        headings += row.Node.Kind == TSpecRowKind::Heading ? 1 : 0;
    EXPECT_EQ(headings, 2); // documentation and details
}

TEST_P(SpecAssemblyTest, AQuantityThatIsNoNumberStopsTheAssemblyNamingTheItem)
{
    db().exec(QStringLiteral("UPDATE CE_Detailes_tree SET num = NULL WHERE id_parent = 2 AND id_child = 3"));
    TSpecification spec;
    // A row from before the call, so that the count of 0 at the end shows that old rows are
    // cleared as well.
    spec.AddRow(TSpecificationNode{});
    try {
        AssembleSpecification(QStringLiteral("ВТР.111.000"), QStringLiteral("Корпус насоса"),
                              ReadSpecSections(TItemKind::CE, 2), spec);
        // Reached only when nothing was thrown; the error must name both the item and its section,
        // so that the user can find the bad link.
        FAIL() << "no conversion error";
    } catch (const EConvertError &error) {
        const QString message = QString::fromStdString(error.what());
        EXPECT_TRUE(message.contains(QStringLiteral("ВТР.111.003 Кольцо уплотняющее"))) << error.what();
        EXPECT_TRUE(message.contains(QStringLiteral("Детали"))) << error.what();
    }
    // No half assembled specification is left: the documentation and unit sections come before the
    // failing detail, yet none of their rows remain.
    EXPECT_EQ(spec.RowCount(), 0);

    // A position that is no number counts as none.
    TSpecListRow row;
    row.Item.Named = QStringLiteral("Вал");
    // Spaces around a number are accepted, so this must convert to 3.
    row.Quantity = QStringLiteral(" 3 ");
    // The position is lenient: no text, letters or a fraction all give 0, and the quantity of the
    // same row is still read.
    for (const QString &position : {QString(), QStringLiteral("x1"), QStringLiteral("2.5")}) {
        row.Position = position;
        EXPECT_EQ(SpecNodeFromRow(row, QStringLiteral("Детали")).Position, 0);
        EXPECT_EQ(SpecNodeFromRow(row, QStringLiteral("Детали")).Quantity, 3);
    }
    // The quantity is strict: the same sorts of bad text throw, since a guessed number would put a
    // wrong amount into the document.
    for (const QString &quantity : {QString(), QStringLiteral("два"), QStringLiteral("1.5")}) {
        row.Quantity = quantity;
        EXPECT_THROW(SpecNodeFromRow(row, QStringLiteral("Детали")), EConvertError) << quantity.toStdString();
    }
}

// The message names the quantity as it is stored: SQLite keeps a text
// that is no number in an integer column as text, which a fetch as a
// number would turn into no value ("два"), a truncated one ("1.5" as 1) or
// a number it merely begins with ("2 шт" as 2). PostgreSQL keeps only
// integers there; its NULL is named as empty.
TEST_P(SpecAssemblyTest, AQuantityStoredAsTextIsNamedAsStored)
{
    struct Case
    {
        const char *stored;  // the SQL value written into num
        const char *shown;   // the quantity text in the message, or nullptr for none
        int quantity;        // the quantity assembled when there is no message
    };
    std::vector<Case> cases{{"NULL", "", 0}, {"3", nullptr, 3}};
    if (backend() == TDbBackend::SQLite)
        cases.insert(cases.end(), {{"'два'", "два", 0}, {"'1.5'", "1.5", 0}, {"'2 шт'", "2 шт", 0}, {"' 4 '", nullptr, 4}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        db().exec(QStringLiteral("UPDATE CE_Detailes_tree SET num = %1 WHERE id_parent = 2 AND id_child = 3")
                      .arg(QString::fromUtf8(c.stored)));
        const TSpecSectionRows sections = ReadSpecSections(TItemKind::CE, 2);
        TSpecification spec;
        try {
            AssembleSpecification(QStringLiteral("ВТР.111.000"), QStringLiteral("Корпус насоса"), sections, spec);
            EXPECT_EQ(c.shown, nullptr) << "no conversion error";
            bool found = false;
            for (const TSpecificationEntry &row : spec.Rows()) {
                if (row.Node.Cipher == QStringLiteral("ВТР.111.003")) {
                    found = true;
                    EXPECT_EQ(row.Node.Quantity, c.quantity);
                }
            }
            EXPECT_TRUE(found);
        } catch (const EConvertError &error) {
            ASSERT_NE(c.shown, nullptr) << error.what();
            EXPECT_EQ(error.what(), QStringLiteral("Количество \"%1\" у \"ВТР.111.003 Кольцо уплотняющее\" (Детали) "
                                                   "не является целым числом")
                                        .arg(QString::fromUtf8(c.shown))
                                        .toStdString());
        }
    }
}

// TEST_P bodies run only for a suite that has been instantiated, so without this line the tests
// above would not run.
TAVREL_DB_TEST_SUITE(SpecAssemblyTest);
