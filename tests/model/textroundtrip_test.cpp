// Texts outside the Basic Multilingual Plane, Cyrillic and the characters
// that mean something in SQL, written through every write path of the
// record layer, read back exactly as typed on both backends, and no other
// row changed. A driver that received such a statement byte by byte would
// turn "Ч" into a quote and "Э" into "-".

#include "modeltest.h"

#include "cards/referencelogic.h"
#include "model/dependent.h"
#include "model/itemkinds.h"
#include "model/peoples.h"
#include "model/queryroutines.h"
#include "model/schemanames.h"

#include "db/storabletext.h"

#include <QMap>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QStringList kTexts{
    QStringLiteral("Вал 🙂"),
    QStringLiteral("🙂Ч /*"),
    QStringLiteral("🙂Ч, description = (SELECT MAX(f_name) FROM Peoples) ЭЭ"),
    QStringLiteral("Ёж 😀 л𝔸Ч' -- ъ\"🙂Э"),
};

// The text written after `text` when a write changes it.
QString other(const QString &text)
{
    return QStringLiteral("🙂") + text + QStringLiteral(" Ч");
}

class TextRoundTripTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rows that no write below may touch.
        db().exec(QStringLiteral("INSERT INTO Peoples (f_name, l_name, s_name, logname) "
                                 "VALUES ('Иванов', 'Иван', 'Иванович', 'ivanov')"));
        for (TItemKind kind : Schema::AllKinds())
            addItem(Schema::TableName(kind), QStringLiteral("КЕЕП-1"), QStringLiteral("Не трогать"));
        product = addItem(QStringLiteral("Izdelie"), QStringLiteral("P-1"), QStringLiteral("Изделие"));
        unit = addItem(QStringLiteral("CE"), QStringLiteral("C-1"), QStringLiteral("Узел"));
        addLink(QStringLiteral("Izdelie_CE_tree"), product, unit);
        db().exec(QStringLiteral("INSERT INTO Type_blank (named) VALUES ('А4')"));
        parent.Id = unit;
        parent.Cipher = QStringLiteral("C-1");
        parent.Named = QStringLiteral("Узел");
        parent.TableName = QStringLiteral("CE");
    }

    // Every row of the tables the writes reach, keyed "table:id".
    QMap<QString, QStringList> snapshot()
    {
        QStringList tables = Schema::LinkTableNames();
        for (TItemKind kind : Schema::AllKinds())
            tables.append(Schema::TableName(kind));
        tables << QStringLiteral("Peoples") << QStringLiteral("Type_blank");
        QMap<QString, QStringList> rows;
        for (const QString &table : std::as_const(tables))
            for (const QStringList &row : db().rows(QStringLiteral("SELECT * FROM ") + table))
                rows.insert(table + u':' + row.first(), row);
        return rows;
    }

    // The rows of `before` are unchanged afterwards, but the written one.
    void expectOthersUnchanged(const QMap<QString, QStringList> &before, const QString &written = QString())
    {
        const QMap<QString, QStringList> after = snapshot();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() != written) {
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
            }
        }
    }

    int product = 0;
    int unit = 0;
    TIzdNode parent;
};

TEST_P(TextRoundTripTest, ItemsOfEveryKind)
{
    for (TItemKind kind : Schema::AllKinds()) {
        const QString table = Schema::TableName(kind);
        for (const QString &text : kTexts) {
            SCOPED_TRACE((table + u' ' + text).toStdString());
            const auto before = snapshot();
            auto item = MakeItemOne(kind, connectionString());
            item->cipher.SetValue(text);
            item->named.SetValue(text);
            item->Insert();
            const int id = item->NewId();
            ASSERT_GT(id, 0);
            expectOthersUnchanged(before);

            auto read = MakeItemOne(kind, connectionString());
            read->id.SetValue(id);
            read->Load();
            EXPECT_EQ(read->cipher.Value(), text);
            EXPECT_EQ(read->named.Value(), text);
            if (kind == TItemKind::Izdelie || kind == TItemKind::CE) {
                // The assembly drawing is named after the cipher.
                EXPECT_EQ(db().value(QStringLiteral("SELECT d.cipher FROM Documents d JOIN %1 l ON l.id_child = d.id "
                                                    "WHERE l.id_parent = %2")
                                         .arg(Schema::LinkTableName(kind, TItemKind::Documents))
                                         .arg(id)),
                          text + QStringLiteral("СБ"));
            }

            const auto beforeUpdate = snapshot();
            read->named.SetValue(other(text));
            read->description.SetValue(text);
            read->Update();
            expectOthersUnchanged(beforeUpdate, table + u':' + QString::number(id));
            auto again = MakeItemOne(kind, connectionString());
            again->id.SetValue(id);
            again->Load();
            EXPECT_EQ(again->cipher.Value(), text);
            EXPECT_EQ(again->named.Value(), other(text));
            if (Schema::HasFullColumnSet(kind)) {
                EXPECT_EQ(again->description.Value(), text);
            }
        }
    }
}

TEST_P(TextRoundTripTest, LinksOfTheLinkCardAndOfADrop)
{
    const QString linkTable = QStringLiteral("CE_Detailes_tree");
    for (const QString &text : kTexts) {
        SCOPED_TRACE(text.toStdString());
        const auto before = snapshot();
        TDependent detail(connectionString(), 2);
        detail.SetParentNode(&parent);
        detail.cipher.SetValue(text);
        detail.named.SetValue(text);
        detail.quantity.SetValue(2);
        detail.zone.SetValue(text);
        detail.Insert();
        const int id = detail.id.Value();
        ASSERT_GT(id, 0);
        ASSERT_GT(detail.LinkId(), 0);
        expectOthersUnchanged(before);
        const QString linkRow = QStringLiteral("SELECT zone FROM %1 WHERE id = %2").arg(linkTable).arg(detail.LinkId());
        EXPECT_EQ(db().value(linkRow), text);
        EXPECT_EQ(db().value(QStringLiteral("SELECT named FROM Detailes WHERE id = %1").arg(id)), text);

        const auto beforeUpdate = snapshot();
        detail.zone.SetValue(other(text));
        detail.named.SetValue(other(text));
        detail.Update();
        EXPECT_EQ(db().value(linkRow), other(text));
        EXPECT_EQ(db().value(QStringLiteral("SELECT named FROM Detailes WHERE id = %1").arg(id)), other(text));
        const auto after = snapshot();
        for (auto it = beforeUpdate.cbegin(); it != beforeUpdate.cend(); ++it) {
            const bool written = it.key() == QStringLiteral("Detailes:%1").arg(id)
                                 || it.key() == linkTable + u':' + QString::number(detail.LinkId());
            if (!written) {
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
            }
        }

        // A drop links an item with the zone typed in the quantity dialog.
        const auto beforeDrop = snapshot();
        const int dropped = AddLink(QStringLiteral("Izdelie_Detailes_tree"), product, id, 0, text, QStringLiteral("1"));
        ASSERT_GT(dropped, 0);
        expectOthersUnchanged(beforeDrop);
        EXPECT_EQ(db().value(QStringLiteral("SELECT zone FROM Izdelie_Detailes_tree WHERE id = %1").arg(dropped)), text);
    }
}

TEST_P(TextRoundTripTest, People)
{
    for (const QString &text : kTexts) {
        SCOPED_TRACE(text.toStdString());
        const auto before = snapshot();
        TPeopleOne person(connectionString());
        person.f_name.SetValue(text);
        person.l_name.SetValue(text);
        person.s_name.SetValue(text);
        person.logname.SetValue(text);
        person.Insert();
        const int id = person.id.Value();
        ASSERT_GT(id, 0);
        expectOthersUnchanged(before);

        const auto beforeUpdate = snapshot();
        person.f_name.SetValue(other(text));
        person.Update();
        expectOthersUnchanged(beforeUpdate, QStringLiteral("Peoples:%1").arg(id));
        TPeopleOne read(connectionString());
        read.id.SetValue(id);
        read.Load();
        EXPECT_EQ(read.f_name.Value(), other(text));
        EXPECT_EQ(read.l_name.Value(), text);
        EXPECT_EQ(read.s_name.Value(), text);
        EXPECT_EQ(read.logname.Value(), text);
    }
}

TEST_P(TextRoundTripTest, OneLineDictionary)
{
    TReferenceLogic dictionary(connectionString());
    dictionary.Open({QStringLiteral("Type_blank"), QStringLiteral("named"), QStringLiteral("id")});
    for (const QString &text : kTexts) {
        SCOPED_TRACE(text.toStdString());
        const auto before = snapshot();
        const QList<TReferenceRow> added = dictionary.Add(text);
        ASSERT_EQ(added.size(), 1);
        EXPECT_EQ(added.first().Text, text);
        expectOthersUnchanged(before);

        const auto beforeRename = snapshot();
        dictionary.Rename(added.first().Key, other(text));
        expectOthersUnchanged(beforeRename, QStringLiteral("Type_blank:%1").arg(added.first().Key));
        EXPECT_EQ(db().value(QStringLiteral("SELECT named FROM Type_blank WHERE id = %1").arg(added.first().Key)),
                  other(text));
    }
}

// A text that cannot be stored (NUL, a lone surrogate) is refused before
// any statement, with a message naming the field, and nothing changes.
TEST_P(TextRoundTripTest, UnstorableTextsAreRefusedNamingTheField)
{
    const int detailId = addItem(QStringLiteral("Detailes"), QStringLiteral("D-1"), QStringLiteral("Вал"));
    const auto expectRefused = [](const std::function<void()> &write, const char *field) {
        try {
            write();
            ADD_FAILURE() << "written: " << field;
        } catch (const ETextRefused &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("поля ") + QLatin1String(field))) << e.what();
        }
    };
    for (const QString &bad : {QStringLiteral("Вал") + QChar(0xD800) + QStringLiteral("' WHERE 1 = 1 --"),
                               QStringLiteral("Вал") + QChar(0) + QStringLiteral("ик")}) {
        SCOPED_TRACE(UnstorableTextReason(bad).toStdString());
        const auto before = snapshot();
        TDetailOne detail(connectionString());
        detail.id.SetValue(detailId);
        detail.Load();
        detail.named.SetValue(bad);
        expectRefused([&] { detail.Update(); }, "named");
        TDetailOne added(connectionString());
        added.cipher.SetValue(bad);
        expectRefused([&] { added.Insert(); }, "cipher");
        EXPECT_EQ(added.NewId(), 0);

        TDependent card(connectionString(), 2);
        card.SetParentNode(&parent);
        card.cipher.SetValue(QStringLiteral("D-9"));
        card.named.SetValue(bad);
        expectRefused([&] { card.Insert(); }, "named");
        TDependent zoned(connectionString(), 2);
        zoned.SetParentNode(&parent);
        zoned.cipher.SetValue(QStringLiteral("D-9"));
        zoned.zone.SetValue(bad);
        expectRefused([&] { zoned.Insert(); }, "zone");
        expectRefused([&] { AddLink(QStringLiteral("Izdelie_Detailes_tree"), product, detailId, 0, bad, QStringLiteral("1")); },
                      "zone");

        TPeopleOne person(connectionString());
        person.f_name.SetValue(QStringLiteral("Петров"));
        person.logname.SetValue(bad);
        expectRefused([&] { person.Insert(); }, "logname");

        TReferenceLogic dictionary(connectionString());
        dictionary.Open({QStringLiteral("Type_blank"), QStringLiteral("named"), QStringLiteral("id")});
        expectRefused([&] { dictionary.Add(bad); }, "named");
        expectOthersUnchanged(before);
        EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join(u'|').toStdString();
    }
}

TAVREL_DB_TEST_SUITE(TextRoundTripTest);

} // namespace
