// The data-source list and the quick creation of a SQLite data source,
// offscreen: the dialog's button, the question before replacing, the old
// data source kept when the new one cannot be written, and a data source
// made for a new file that is listed, connects and holds the tables.

#include "db/datasources.h"
#include "db/dsncombobox.h"
#include "db/formdsnquick.h"
#include "db/installlayout.h"
#include "db/odbcconnection.h"
#include "db/odbcstatement.h"
#include "db/quickdatasource.h"

#include "schema/initdb.h"
#include "modalwatcher.h"
#include "qtprinters.h"
#include "tempodbcini.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Replaces the whole file. The destructor of QFile closes it on return, so the text is on disk
// before anyone reads it. A failed open is recorded as a fatal failure but only leaves this
// helper; the calling test goes on.
void writeIni(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Keeps the names that have keys in the user's own list. Data sources listed from elsewhere on the
// machine drop out, so tests can compare the result with an exact list.
QStringList userDataSources()
{
    QStringList names;
    for (const TDataSource &source : ODBCDataSources())
        if (!UserDataSourceKeys(source.Name).isEmpty())
            names.append(source.Name);
    return names;
}

// Finds the key by its exact letter case. A missing key and a key without a value both give an
// empty string, so callers cannot tell the two apart.
QString keyOf(const QString &name, const QString &key)
{
    for (const auto &[k, value] : UserDataSourceKeys(name))
        if (k == key)
            return value;
    return QString();
}

// The box must contain the button asked for: QMessageBox::button returns null for any other.
void clickButton(QMessageBox *box, QMessageBox::StandardButton which)
{
    box->button(which)->click();
}

// ---- the list of data sources ---------------------------------------------------

class DSNComboBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two data sources with drivers the program supports, one with a foreign driver and one
        // with none, enough to tell the filters apart. The box is not filled here, as the tests
        // choose the filters first.
        writeIni(ini.odbcIni(), "[Zeta]\nDriver=SQLite3\n\n[Склад]\nDriver=PostgreSQL Unicode\n\n"
                                "[Access file]\nDriver=Microsoft Access Driver (*.mdb)\n\n[Plain]\nDriver=\n");
    }
    // Declared before the box, so the temporary list exists before the box is made and outlives
    // it.
    TTempOdbcIni ini;
    TDSNComboBox box;
};

TEST_F(DSNComboBoxTest, FillsSelectsTheFirstAndShowsTheDriverAsHint)
{
    box.FillDataSources();
    // At least four, not exactly four, since other data sources may be listed besides those
    // written above.
    ASSERT_GE(box.count(), 4);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.DSN(), box.itemText(0));
    box.setDSN(QStringLiteral("Склад"));
    EXPECT_EQ(box.DSN(), QStringLiteral("Склад"));
    EXPECT_EQ(box.toolTip(), QStringLiteral("PostgreSQL Unicode"));
    // An unknown name, or one in other letter case, changes nothing.
    box.setDSN(QStringLiteral("склад"));
    box.setDSN(QStringLiteral("Nowhere"));
    EXPECT_EQ(box.DSN(), QStringLiteral("Склад"));
    box.setDSN(QStringLiteral("Plain"));
    EXPECT_EQ(box.toolTip(), QString()); // no driver, no hint
    // The drop-down list must show the longest of the names written above with a margin of two
    // wide letters; a longer name from elsewhere may make it wider still.
    EXPECT_GE(box.view()->minimumWidth(), box.fontMetrics().horizontalAdvance(QStringLiteral("Access fileWW")));

    // Filling goes to the default and not back to the name chosen before: Склад is selected, and
    // after the fill the box stands on Zeta.
    box.setDSNDefault(QStringLiteral("Zeta"));
    box.setDSN(QStringLiteral("Склад"));
    box.FillDataSources();
    EXPECT_EQ(box.DSN(), QStringLiteral("Zeta"));
}

TEST_F(DSNComboBoxTest, FiltersByDriver)
{
    // The filter needs only a part of the text, in any letter case, so "access" finds "Access".
    // Once case counts, the same word finds nothing.
    box.setFilterServer(QStringLiteral("access"));
    box.FillDataSources();
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.DSN(), QStringLiteral("Access file"));
    box.setCaseSensitive(true);
    box.FillDataSources();
    EXPECT_EQ(box.count(), 0);
    // An empty list leaves no selection and no name, so the name from the previous fill does not
    // linger.
    EXPECT_EQ(box.DSN(), QString());
    EXPECT_EQ(box.currentIndex(), -1);

    box.setFilterServer(QString());
    // With the text filter cleared, this one alone decides. It also drops a data source that names
    // no driver at all.
    box.setSupportedDriversOnly(true);
    box.FillDataSources();
    QStringList names;
    for (int i = 0; i < box.count(); ++i)
        names.append(box.itemText(i));
    // Looks for single names and does not compare the whole list, which may hold other data
    // sources with supported drivers.
    EXPECT_TRUE(names.contains(QStringLiteral("Zeta")));
    EXPECT_TRUE(names.contains(QStringLiteral("Склад")));
    EXPECT_FALSE(names.contains(QStringLiteral("Access file")));
    EXPECT_FALSE(names.contains(QStringLiteral("Plain")));
}

// ---- the dialog ----------------------------------------------------------------

TEST(FormDSNQuick, AcceptIsEnabledExactlyWithNameAndFile)
{
    // The form comes with a name already filled in but without a file, which is why Accept starts
    // disabled.
    TFormDSNQuick form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Создание Источника данных"));
    EXPECT_EQ(form.edDSN->text(), QStringLiteral("Tavrel"));
    EXPECT_EQ(form.BTOK->text(), QStringLiteral("Принять"));
    EXPECT_EQ(form.btCancel->text(), QStringLiteral("Отказ"));
    EXPECT_FALSE(form.BTOK->isEnabled());

    QTemporaryDir folder;
    const QString chosen = folder.filePath(QStringLiteral("chosen.db"));
    // Must exist before the click below, which does not return until the file dialog has been
    // closed. The watcher's function is what fills in and accepts that dialog.
    TModalWatcher watcher([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(chosen);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept is protected
    });
    form.btFile->click();
    ASSERT_EQ(watcher.shown().size(), 1);
    EXPECT_EQ(watcher.shown()[0].title, QStringLiteral("Выберите файл базы данных"));
    // No file of this name exists in the fresh folder, yet the dialog lets it through: a database
    // still to be created can be named here.
    EXPECT_EQ(form.edFileName->text(), chosen);
    EXPECT_TRUE(form.BTOK->isEnabled());
    // Emptying the name disables Accept though the file is still there, and any name enables it
    // again; the button follows each edit.
    form.edDSN->clear();
    EXPECT_FALSE(form.BTOK->isEnabled());
    form.edDSN->setText(QStringLiteral("x"));
    EXPECT_TRUE(form.BTOK->isEnabled());
}

// ---- creating the data source -----------------------------------------------------

// The shell installs the schema creation; so does the fixture.
class QuickDataSourceTest : public ::testing::Test
{
protected:
    // The creator is set for the whole program, so the destructor takes it away again and tests of
    // other fixtures start without one.
    QuickDataSourceTest() { SetQuickSchemaCreator(CreateSqliteSchema); }
    ~QuickDataSourceTest() override { SetQuickSchemaCreator({}); }

    QString file(const QString &name) const { return folder.filePath(name); }

    TTempOdbcIni ini;
    QTemporaryDir folder;
};

TEST_F(QuickDataSourceTest, WritesASqliteDataSourceForTheFile)
{
    EXPECT_TRUE(DatabaseFileIsNew(file(QStringLiteral("new.db"))));
    ASSERT_TRUE(CreateAccessDataSource(QStringLiteral("Quick"), file(QStringLiteral("new.db"))));
    EXPECT_EQ(keyOf(QStringLiteral("Quick"), QStringLiteral("Driver")), QStringLiteral("SQLite3"));
    EXPECT_EQ(keyOf(QStringLiteral("Quick"), QStringLiteral("Database")), file(QStringLiteral("new.db")));
    EXPECT_EQ(keyOf(QStringLiteral("Quick"), QStringLiteral("JournalMode")), QStringLiteral("WAL"));
    // The data source refers to the user's own copy of the LIKE extension, which the driver loads
    // when it connects.
    EXPECT_EQ(keyOf(QStringLiteral("Quick"), QStringLiteral("LoadExt")), UserLikeExtensionCopy());
    EXPECT_EQ(userDataSources(), QStringList{QStringLiteral("Quick")});

    QString reason;
    // Square brackets enclose the section names of odbc.ini, so a name that contains them cannot
    // be a section of its own.
    EXPECT_FALSE(CreateAccessDataSource(QStringLiteral("Bad[name]"), file(QStringLiteral("b.db")), &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(CreateAccessDataSource(QStringLiteral("Other"), QStringLiteral("/no/such/folder/x.db"), &reason));
    // Neither refusal left an entry behind.
    EXPECT_EQ(userDataSources(), QStringList{QStringLiteral("Quick")});
}

// The old data source stays whole when the new one cannot be written, and
// is replaced whole when it can.
TEST_F(QuickDataSourceTest, ReplacingKeepsTheOldDataSourceUntilTheNewIsWritten)
{
    // Description is a key that the new data source does not write. It shows later whether the old
    // section was replaced or merely overwritten key by key.
    writeIni(ini.odbcIni(), "[Quick]\nDriver=SQLite3\nDatabase=/old/place.db\nDescription=old one\n");
    QString reason;
    // A line break in the path cannot be held by a one-line value, so writing fails although the
    // name is good. The old section must then be intact, Description included.
    EXPECT_FALSE(CreateAccessDataSource(QStringLiteral("Quick"), file(QStringLiteral("line\nbreak.db")), &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(keyOf(QStringLiteral("Quick"), QStringLiteral("Database")), QStringLiteral("/old/place.db"));
    EXPECT_EQ(keyOf(QStringLiteral("Quick"), QStringLiteral("Description")), QStringLiteral("old one"));
    EXPECT_EQ(userDataSources(), QStringList{QStringLiteral("Quick")});

    ASSERT_TRUE(CreateAccessDataSource(QStringLiteral("Quick"), file(QStringLiteral("fresh.db")), &reason))
        << reason.toStdString();
    EXPECT_EQ(keyOf(QStringLiteral("Quick"), QStringLiteral("Database")), file(QStringLiteral("fresh.db")));
    // The old key is gone, so nothing of the former section is mixed into the new one.
    EXPECT_EQ(keyOf(QStringLiteral("Quick"), QStringLiteral("Description")), QString());
    EXPECT_EQ(userDataSources(), QStringList{QStringLiteral("Quick")}); // no scratch copy left
}

// The whole command for a new file: the dialog, the offer to create the
// tables, and a data source that connects to them. (ASCII names: unixODBC's
// SQLDriverConnectW cuts every character of a connection string to its low
// byte.)
TEST_F(QuickDataSourceTest, CommandMakesAListedDataSourceThatHoldsTheSchema)
{
    const QString database = file(QStringLiteral("products.db"));
    // Answers the windows in the order they come: the form first, then the question about the
    // tables. Any other window is closed so that the command cannot wait forever, and the count of
    // shown windows gives it away.
    TModalWatcher watcher([&](QWidget *modal) {
        if (auto *form = qobject_cast<TFormDSNQuick *>(modal)) {
            form->edDSN->setText(QStringLiteral("Quick Products"));
            form->edFileName->setText(database);
            form->BTOK->click();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            clickButton(box, QMessageBox::Yes);
        } else {
            modal->close();
        }
    });
    EXPECT_EQ(RunQuickDataSourceCreation(), QStringLiteral("Quick Products"));
    ASSERT_EQ(watcher.shown().size(), 2);
    // The offer names the file in which the tables will be made.
    EXPECT_TRUE(watcher.shown()[1].text.contains(database));
    EXPECT_TRUE(DataSourceExists(QStringLiteral("Quick Products")));
    // Once the tables are in it, the file no longer counts as new.
    EXPECT_FALSE(DatabaseFileIsNew(database));

    // The order of declaration matters: statement, connection and environment are destroyed in
    // reverse, each before the one it uses.
    TODBCEnvironment environment;
    TODBCConnection connection;
    connection.setODBCEnvironment(&environment);
    connection.setConnectionMethod(cmDriverConnect);
    connection.setConnectionString(QStringLiteral("DSN=Quick Products;"));
    ASSERT_NO_THROW(connection.Connect());
    TODBCStatement tables;
    tables.setODBCConnection(&connection);
    // The catalogue call opens its result at once, so reading starts with First and no Open. It
    // has to be closed before the statement is given another text.
    tables.Tables(QString(), QString(), QString(), QStringLiteral("TABLE"));
    QStringList names;
    for (tables.First(); !tables.Eof(); tables.Next())
        names.append(tables.FieldByName(QStringLiteral("TABLE_NAME"))->AsString());
    EXPECT_TRUE(names.contains(QStringLiteral("Izdelie")));
    EXPECT_TRUE(names.contains(QStringLiteral("Peoples")));
    EXPECT_TRUE(names.contains(QStringLiteral("vqb_query")));
    tables.Close();
    // The LIKE extension came with the data source.
    tables.setSQLText(QStringLiteral("SELECT 'Ёлка' LIKE 'ёЛКА' AS same"));
    tables.Open();
    tables.First();
    // The LIKE built into SQLite ignores letter case only for ASCII, so without the extension Ё
    // and ё would differ and the answer would be 0.
    EXPECT_EQ(tables.Fields(0)->AsInteger(), 1);
}

// Without the shell's schema creation the command makes the data source and
// asks nothing about tables.
TEST_F(QuickDataSourceTest, WithoutASchemaCreatorNoTablesAreOffered)
{
    // Takes away the creator that the fixture's constructor has just set.
    SetQuickSchemaCreator({});
    const QString database = file(QStringLiteral("bare.db"));
    TModalWatcher watcher([&](QWidget *modal) {
        if (auto *form = qobject_cast<TFormDSNQuick *>(modal)) {
            form->edDSN->setText(QStringLiteral("Bare"));
            form->edFileName->setText(database);
            form->BTOK->click();
        } else {
            // A question about tables would end up here and be closed, but it would count as a
            // second window and fail the check below.
            modal->close();
        }
    });
    EXPECT_EQ(RunQuickDataSourceCreation(), QStringLiteral("Bare"));
    EXPECT_EQ(watcher.shown().size(), 1);
    EXPECT_TRUE(DataSourceExists(QStringLiteral("Bare")));
    // Writing the data source puts no tables into the file, so it still counts as new and the
    // tables can be offered another time.
    EXPECT_TRUE(DatabaseFileIsNew(database));
}

TEST_F(QuickDataSourceTest, ExistingNameIsReplacedOnlyWhenTheUserAgrees)
{
    writeIni(ini.odbcIni(), "[Quick]\nDriver=SQLite3\nDatabase=/old/place.db\n");
    int forms = 0;
    bool agree = false;
    TModalWatcher watcher([&](QWidget *modal) {
        if (auto *form = qobject_cast<TFormDSNQuick *>(modal)) {
            // The third form is cancelled. This stops the loop if the command kept coming back to
            // the form, and the last part of the test uses it by setting the counter to 2.
            if (++forms > 2) {
                form->btCancel->click();
                return;
            }
            form->edDSN->setText(QStringLiteral("Quick"));
            form->edFileName->setText(file(QStringLiteral("q.db")));
            form->BTOK->click();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            // Two different questions arrive as message boxes, and the words "уже существует" mark
            // the one about replacing. The offer of tables is answered No even after agree has
            // become true.
            const bool replacing = box->text().contains(QStringLiteral("уже существует"));
            clickButton(box, replacing && agree ? QMessageBox::Yes : QMessageBox::No);
            agree = true; // the second time
        }
    });
    EXPECT_EQ(RunQuickDataSourceCreation(), QStringLiteral("Quick"));
    // Declined once (back to the dialog), agreed the second time; the tables
    // were declined.
    EXPECT_EQ(forms, 2);
    // Form, question declined, form again, question accepted, offer of tables: two forms and three
    // boxes.
    ASSERT_EQ(watcher.shown().size(), 5);
    EXPECT_EQ(keyOf(QStringLiteral("Quick"), QStringLiteral("Database")), file(QStringLiteral("q.db")));
    // Declining the tables does not undo the data source; only the file stays as it was.
    EXPECT_TRUE(DatabaseFileIsNew(file(QStringLiteral("q.db"))));

    // Cancelling makes nothing.
    forms = 2;
    // The next form is the third, so it is cancelled, and the empty name tells the caller that no
    // data source was made.
    EXPECT_EQ(RunQuickDataSourceCreation(), QString());
}

} // namespace
