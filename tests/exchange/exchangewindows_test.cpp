// "Экспорт структуры…", "Импорт структуры…" and "Собрать комплект…" on the
// demo structure, on both backends, opened through the window registry for
// a tree node: the export writes the file it names; the import reads a
// file, maps its columns (remembered for the next file with that header),
// shows the preview with the errors, and loads only a file without them;
// the drawing set is written and its missing files listed.
//
// With TAVREL_SHOT_DIR set, the windows are saved there as pictures.

#include "dbtest.h"
#include "modalwatcher.h"
#include "programsession.h"
#include "testsession.h"

#include "exchange/exchangeregistration.h"
#include "exchange/formdrawingset.h"
#include "exchange/formexportstructure.h"
#include "exchange/formimportstructure.h"
#include "exchange/sheetfiles.h"

#include "app/windowregistry.h"

#include "model/izd.h"
#include "model/treenodevalue.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Runs the exchange dialogs against the demo database without a main window. Each test hands
// open() a table, an id and a function that works the form while it is modal, then checks what is
// left behind: the written file, the database rows or the captured messages. The program's session
// and a separate test session exist side by side, the latter for preparing and checking rows. The
// message hooks are shared by all forms of a class, so SetUp installs them and TearDown has to
// take them out again.
class ExchangeWindowsTest : public DemoDbTest
{
protected:
    void SetUp() override
    {
        DemoDbTest::SetUp();
        // The base may skip or fail, and a return there leaves only this function. TearDown still
        // runs, and its resets do nothing on the empty members.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_program.emplace(connectionString());
        // Clearing comes before registering; the other way round would drop the windows just
        // registered.
        ClearTavrelForms();
        RegisterExchangeWindows();
        m_db = std::make_unique<TTestSession>(connectionString());
        // Failures get a "! " prefix, so one list keeps both kinds in order and a test can tell
        // them apart by the first characters.
        TFormExportStructure::ShowMessage() = [this](QWidget *, const QString &text, bool failed) {
            messages.append((failed ? QStringLiteral("! ") : QString()) + text);
        };
        TFormDrawingSet::ShowFailure() = [this](QWidget *, const QString &text) { messages.append(QStringLiteral("! ") + text); };
    }
    void TearDown() override
    {
        // The hooks capture this fixture, which is destroyed after its test; left in place, they
        // would write into a dead object.
        TFormExportStructure::ShowMessage() = {};
        TFormDrawingSet::ShowFailure() = {};
        // Explicit resets close the sessions in the reverse of their creation. Left to the
        // destructor, m_program would go first, since it is declared after m_db.
        m_db.reset();
        m_program.reset();
        ClearTavrelForms();
        DemoDbTest::TearDown();
    }
    // Form cannot be deduced from a lambda, so callers name it. Only id, table and cipher of the
    // node are filled in, and table goes into the SQL as plain text, so it must be a literal table
    // name. The drive function runs inside OpenTavrelForm, which is why callers can capture locals
    // by reference. A window of another type is closed without running it.
    template <class Form>
    bool open(const QString &alias, const QString &table, int id, const std::function<void(Form &)> &drive)
    {
        TTreeNodeValue node;
        node.Item.Id = id;
        node.Item.TableName = table;
        node.Item.Cipher = m_db->value(QStringLiteral("SELECT cipher FROM %1 WHERE id = %2").arg(table).arg(id));
        TModalWatcher watcher([&](QWidget *modal) {
            if (auto *form = qobject_cast<Form *>(modal)) {
                QTest::qWait(50); // its initialisation message
                drive(*form);
                // The drive function may have closed the form itself; otherwise it is rejected
                // here so that the modal call can return.
                if (form->isVisible())
                    form->reject();
            } else {
                modal->close();
            }
        });
        return OpenTavrelForm(alias, nullptr, &node);
    }
    // Does nothing unless the variable is set. The folder must already exist, as saving a picture
    // does not create it. The local name hides the fixture's temporary folder.
    static void shot(QWidget *window, const QString &name)
    {
        const QString folder = qEnvironmentVariable("TAVREL_SHOT_DIR");
        if (!folder.isEmpty())
            window->grab().save(folder + u'/' + name + QStringLiteral(".png"));
    }

    std::unique_ptr<TTestSession> m_db;
    std::optional<TProgramSession> m_program;
    // What the hooks reported, in order; a test that opens a second window clears it first to
    // count afresh.
    QStringList messages;
    // Belongs to one test's fixture and is removed with it, so file names cannot clash between
    // tests.
    QTemporaryDir folder;
};

TEST_P(ExchangeWindowsTest, TheExportWritesTheNodesStructureIntoTheFileNamed)
{
    const QString path = folder.filePath(QStringLiteral("узел.xlsx"));
    open<TFormExportStructure>(kExportStructureAlias, QStringLiteral("CE"), 1, [&](TFormExportStructure &form) {
        EXPECT_TRUE(form.FilePath()->text().endsWith(QStringLiteral(".xlsx")));
        form.FilePath()->setText(path);
        shot(&form, QStringLiteral("export"));
        EXPECT_TRUE(form.Export());
    });
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Записано строк: "))) << messages[0].toStdString();
    const TSheetTable table = ReadXlsxTable(path);
    ASSERT_FALSE(table.Rows.isEmpty());
    // Rows begins with the unit itself, not with the column titles; its cipher is in the fourth
    // cell, index 3.
    EXPECT_EQ(table.Rows[0].Cells.value(3), m_db->value(QStringLiteral("SELECT cipher FROM CE WHERE id = 1")));
    // No .part file may stay beside the finished one.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
    // A folder that does not exist: said, and nothing written.
    messages.clear();
    open<TFormExportStructure>(kExportStructureAlias, QStringLiteral("CE"), 1, [&](TFormExportStructure &form) {
        form.Csv()->setChecked(true);
        // Set after the format, so the name given here is what the field holds when Export() runs.
        form.FilePath()->setText(folder.filePath(QStringLiteral("нет/узел.csv")));
        EXPECT_FALSE(form.Export());
    });
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("! Файл "))) << messages[0].toStdString();
}

TEST_P(ExchangeWindowsTest, TheDrawingSetIsWrittenAndItsMissingFilesListed)
{
    const QString drawing = folder.filePath(QStringLiteral("агрегат.dwg"));
    QFile file(drawing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("drawing");
    // Closing flushes the bytes, so the file is complete on disk before it is packed.
    file.close();
    // Only named in the database and never created, which makes it the one missing file against
    // the one that exists.
    const QString missing = folder.filePath(QStringLiteral("корпус.dwg"));
    m_db->exec(QStringLiteral("UPDATE Izdelie SET FileName = '%1' WHERE id = 1").arg(drawing));
    m_db->exec(QStringLiteral("UPDATE Detailes SET FileName = '%1' WHERE cipher = 'ВТР.111.001'").arg(missing));
    const QString path = folder.filePath(QStringLiteral("комплект.zip"));
    open<TFormDrawingSet>(kDrawingSetAlias, QStringLiteral("Izdelie"), 1, [&](TFormDrawingSet &form) {
        EXPECT_TRUE(form.FilePath()->text().endsWith(QStringLiteral(".zip")));
        EXPECT_FALSE(form.MissingList()->isVisible());
        form.FilePath()->setText(path);
        shot(&form, QStringLiteral("pack-dialog"));
        // An ASSERT inside the lambda leaves only the lambda; open() then rejects the form and the
        // test body goes on.
        ASSERT_TRUE(form.Pack());
        // A successful Pack() keeps the window open, as the list of missing files has to be read
        // there.
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.Result()->text().contains(QStringLiteral("Файлов чертежей: 1. Не найдено файлов: 1.")))
            << form.Result()->text().toStdString();
        ASSERT_EQ(form.MissingList()->topLevelItemCount(), 1);
        EXPECT_TRUE(form.MissingList()->isVisible());
        const QTreeWidgetItem *row = form.MissingList()->topLevelItem(0);
        EXPECT_EQ(row->text(0), QStringLiteral("ВТР.111.001"));
        EXPECT_EQ(row->text(2), missing);
        shot(&form, QStringLiteral("pack-missing"));
        // A folder that does not exist: said, and nothing written.
        form.FilePath()->setText(folder.filePath(QStringLiteral("нет/комплект.zip")));
        EXPECT_FALSE(form.Pack());
    });
    EXPECT_TRUE(QFile::exists(path));
    // One message in all: the first Pack() gave its outcome in the form, missing file included,
    // and only the second went through the failure hook.
    ASSERT_EQ(messages.size(), 1);
    // Both paths go into one arg() call, so a percent sign with a digit inside the first path
    // would not be taken for a placeholder.
    EXPECT_EQ(messages[0], QStringLiteral("! Комплект %1 не записан: папки %2 нет")
                               .arg(folder.filePath(QStringLiteral("нет/комплект.zip")), folder.filePath(QStringLiteral("нет"))));
}

TEST_P(ExchangeWindowsTest, TheImportGoesThroughItsThreeStepsAndRemembersTheMapping)
{
    const QString path = folder.filePath(QStringLiteral("поставщик.csv"));
    // Opening for writing truncates, so a second call replaces the file; the local QFile closes on
    // return and the text is on disk before the form reads it.
    const auto write = [&](const char *text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("Поз.;Артикул;Наименование;Кол.;Тип\r\n"
          "1;ВТР.111.001;Корпус;3;деталь\r\n"
          "2;НОВ-1;Прокладка новая;4;деталь\r\n"
          "3;НОВ-2;Кольцо;x;деталь\r\n");
    const int unit = m_db->intValue(QStringLiteral("SELECT id FROM CE WHERE cipher = 'ВТР.111.000'"));
    ASSERT_GT(unit, 0);
    open<TFormImportStructure>(kImportStructureAlias, QStringLiteral("CE"), unit, [&](TFormImportStructure &form) {
        EXPECT_EQ(form.Step(), 0);
        form.FilePath()->setText(path);
        ASSERT_TRUE(form.ReadFile());
        EXPECT_EQ(form.Columns()->rowCount(), 5);
        EXPECT_TRUE(form.IntoNode()->isChecked()); // no level column
        EXPECT_FALSE(form.Mapping().Column(TExchangeField::Cipher)); // "Артикул" is no title it knows
        // Columns count from 0, so "Артикул", the second title, is 1.
        form.MapColumn(1, TExchangeField::Cipher);
        shot(&form, QStringLiteral("import-1"));
        form.Next();
        // Errors do not hold the form on the first step; they are shown on the second, where they
        // block loading.
        EXPECT_EQ(form.Step(), 1);
        ASSERT_EQ(form.Errors()->count(), 1);
        EXPECT_EQ(form.Errors()->item(0)->text(), QStringLiteral("Строка 4: количество «x» — не целое число"));
        EXPECT_FALSE(form.LoadButton()->isEnabled());
        shot(&form, QStringLiteral("import-2-errors"));
        form.Back();
    });
    // "НОВ-1" stood on a valid line, yet it is absent too: one bad line keeps the whole file out.
    EXPECT_EQ(m_db->intValue(QStringLiteral("SELECT COUNT(*) FROM Detailes WHERE cipher LIKE 'НОВ-%'")), 0);

    // The same title line as before, since the remembered mapping is found by it; only the faulty
    // row is gone.
    write("Поз.;Артикул;Наименование;Кол.;Тип\r\n"
          "1;ВТР.111.001;Корпус;3;деталь\r\n"
          "2;НОВ-1;Прокладка новая;4;деталь\r\n");
    open<TFormImportStructure>(kImportStructureAlias, QStringLiteral("CE"), unit, [&](TFormImportStructure &form) {
        form.FilePath()->setText(path);
        ASSERT_TRUE(form.ReadFile());
        // The mapping was kept although the first window was rejected without loading anything.
        EXPECT_EQ(form.Mapping().Column(TExchangeField::Cipher), 1); // remembered for this header
        form.Next();
        EXPECT_EQ(form.Errors()->count(), 0);
        ASSERT_EQ(form.Lines()->topLevelItemCount(), 2);
        EXPECT_TRUE(form.Lines()->topLevelItem(1)->text(5).startsWith(QStringLiteral("новая ДСЕ; новая связь")));
        EXPECT_TRUE(form.LoadButton()->isEnabled());
        shot(&form, QStringLiteral("import-2"));
        form.Load();
        EXPECT_EQ(form.Step(), 2);
        // Two lines but one new item: "ВТР.111.001" is already in the database, so only "НОВ-1" is
        // created.
        EXPECT_TRUE(form.Result()->text().contains(QStringLiteral("новых ДСЕ: 1"))) << form.Result()->text().toStdString();
        shot(&form, QStringLiteral("import-3"));
    });
    // Follows the link from the unit to the new detail: quantity 4 and position 2 come from the
    // "Кол." and "Поз." cells of its line, and a count of exactly 1 rules out a doubled link.
    EXPECT_EQ(m_db->intValue(QStringLiteral("SELECT COUNT(*) FROM CE_Detailes_tree T, Detailes D WHERE D.id = T.id_child "
                                            "AND T.id_parent = %1 AND D.cipher = 'НОВ-1' AND T.num = 4 AND T.position = 2")
                                 .arg(unit)),
              1);
}

TAVREL_DB_TEST_SUITE(ExchangeWindowsTest);

} // namespace
