/*
 * Tests the dialogs around the main window (logon, editor path, about, splash) and a few helpers:
 * icons, tiling of child windows and the data of a dragged item. The dialog tests change the
 * fields directly and read the results from the widgets or from the settings, which their fixtures
 * clear before and after each test. The logon command is tested on a whole main window for the
 * database backends; its modal dialog is answered by a timer that has to be queued before Logon()
 * is called. File choosing, opening a link and warnings go through replaceable functions, so that
 * no desktop window is needed.
 */
#include "mainwindowfixture.h"

#include "app/appconstants.h"
#include "app/structuremodel.h"

#include "app/childwindowlayout.h"
#include "app/commands.h"
#include "app/formabout.h"
#include "app/formeditorpath.h"
#include "app/formlogon.h"
#include "app/formsplash.h"
#include "app/iconset.h"
#include "app/itemdrag.h"
#include "app/settings.h"
#include "app/structuretree.h"
#include "app/treeimages.h"

#include "db/dsncombobox.h"
#include "db/installlayout.h"
#include "db/odbcinstaller.h"
#include "db/sessionconnection.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Returns the whole settings file as text, so that a test can search for a password under whatever
// key it might be stored, or compare the file before and after. A file that cannot be opened gives
// an empty string.
QString settingsFileText()
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, TTavrelSettings::kOrganization,
                    TTavrelSettings::kApplication);
    // Unsaved changes have to reach the disk first, because the file is then read directly and not
    // through QSettings.
    store.sync();
    QFile file(store.fileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Tells a key that was never written from one that holds an empty text; reading the value would
// give an empty string in both cases.
bool stored(const QString &name)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, TTavrelSettings::kOrganization,
                     TTavrelSettings::kApplication)
        .contains(TTavrelSettings::kTavrelKey + '/' + name);
}

// Settings and data sources of a test of their own.
class LogonDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared here as well as in TearDown, so that a test does not depend on what an earlier
        // suite left behind.
        ClearSettings();
        // Two supported sources and one of the SQLite 2 driver, which is not offered.
        ASSERT_TRUE(WriteUserDataSource("Tavrel Logon A", "SQLite3", {{"Database", "/nonexistent/a.db"}}));
        ASSERT_TRUE(WriteUserDataSource("Tavrel Logon B", "PostgreSQL Unicode", {{"Servername", "/nonexistent"}}));
        ASSERT_TRUE(WriteUserDataSource("Tavrel Logon Old", "SQLite", {{"Database", "/nonexistent/c.db"}}));
    }
    void TearDown() override { ClearSettings(); }

    static QStringList listed(const TFormLogon &dialog)
    {
        QStringList names;
        for (int i = 0; i < dialog.DSNComboBox1->count(); ++i)
            names.append(dialog.DSNComboBox1->itemText(i));
        return names;
    }

    TTempOdbcIni m_odbcIni;
    TTavrelSettings m_settings;
};

// Follows the OK button through the states of the two fields, first for a driver that needs both
// and then for one that needs neither.
TEST_F(LogonDialogTest, WithoutSettingsTheFirstSourceIsChosenAndOkWaitsForWhatTheDriverNeeds)
{
    TFormLogon dialog(m_settings);
    EXPECT_EQ(dialog.windowTitle(), "Регистрация пользователя");
    EXPECT_EQ(dialog.BTOk->text(), kLogonOkText);
    EXPECT_FALSE(dialog.Initialized()); // the initialisation message is posted
    // Delivers the posted message; the list and the fields are looked at only after it.
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog.Initialized());

    const QStringList names = listed(dialog);
    // The names are looked up one by one and the list is not compared as a whole, so other sources
    // in it would do no harm.
    EXPECT_TRUE(names.contains("Tavrel Logon A"));
    EXPECT_TRUE(names.contains("Tavrel Logon B"));
    EXPECT_FALSE(names.contains("Tavrel Logon Old"));
    EXPECT_EQ(dialog.DSNComboBox1->currentIndex(), 0);
    EXPECT_EQ(dialog.edUserName->text(), "");
    EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Password);

    // The server's driver takes a user id and a password: both are needed.
    dialog.DSNComboBox1->setCurrentIndex(dialog.DSNComboBox1->findText("Tavrel Logon B"));
    // Four states are tried in turn: no text, name only, both, password only. OK is enabled in the
    // third alone.
    EXPECT_FALSE(dialog.BTOk->isEnabled());
    dialog.edUserName->setText("Петров");
    EXPECT_FALSE(dialog.BTOk->isEnabled());
    dialog.edPassword->setText("   "); // blanks are a password
    EXPECT_TRUE(dialog.BTOk->isEnabled());
    dialog.edUserName->clear();
    EXPECT_FALSE(dialog.BTOk->isEnabled());

    // The SQLite3 driver reads neither: a file database opens without them.
    dialog.edPassword->clear();
    // Both fields are empty by now, so OK can be enabled only because of the chosen driver.
    dialog.DSNComboBox1->setCurrentIndex(dialog.DSNComboBox1->findText("Tavrel Logon A"));
    EXPECT_TRUE(dialog.BTOk->isEnabled());
}

TEST_F(LogonDialogTest, StoredValuesAreShownAndOkStoresAllButThePassword)
{
    // Stored before the dialog exists, so that its initialisation finds them.
    m_settings.SetLastUser("Сидоров");
    m_settings.SetDSN("Tavrel Logon B");
    TFormLogon dialog(m_settings);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.edUserName->text(), "Сидоров");
    EXPECT_EQ(dialog.DataSource(), "Tavrel Logon B");
    EXPECT_EQ(dialog.DSNComboBox1->toolTip(), "PostgreSQL Unicode");

    dialog.DSNComboBox1->setCurrentIndex(dialog.DSNComboBox1->findText("Tavrel Logon A"));
    dialog.edUserName->setText("Кузнецов");
    // The semicolon and the closing brace have a meaning of their own in an ODBC connection
    // string, which makes this an awkward but valid password.
    dialog.edPassword->setText("тайна;}");
    dialog.BTOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_settings.LastUser(), "Кузнецов");
    EXPECT_EQ(m_settings.DSN(), "Tavrel Logon A");
    // Only the word before the two special characters is searched for, so that quoting or escaping
    // of those characters in the file cannot hide it.
    EXPECT_FALSE(settingsFileText().contains("тайна"));
}

// The logon command of the main window, answered from a timer.
class LogonCommandTest : public MainWindowTest
{
protected:
    TTavrelSettings m_settings;

    // Fills the dialog when it shows and clicks OK or "Отказ".
    void answerLogon(const QString &dsn, const QString &user, const QString &password, bool accept)
    {
        // The timer is queued while no dialog exists and fires in the event loop that the modal
        // dialog runs. By then this method has returned, so the lambda captures its arguments by
        // value; references to the caller's temporaries would be dangling.
        QTimer::singleShot(0, [=] {
            auto *dialog = qobject_cast<TFormLogon *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // The fields are filled only after the posted initialisation, so that it cannot put
            // its own values over them.
            ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->Initialized(); }));
            dialog->DSNComboBox1->setCurrentIndex(dialog->DSNComboBox1->findText(dsn));
            dialog->edUserName->setText(user);
            dialog->edPassword->setText(password);
            (accept ? dialog->BTOk : dialog->BTCancel)->click();
        });
    }
};

// Takes the settings text, the connection string and the number of root nodes before the dialog
// and compares them afterwards, so that a dropped session or a changed setting would show.
TEST_P(LogonCommandTest, CancelKeepsTheSessionAndWritesNothing)
{
    startSession();
    const QString session = SessionConnectionString();
    const QString before = settingsFileText();
    const int roots = m_window->TreeModel()->RootCount();
    // User and password are new values, so storing them in spite of the cancel would change the
    // settings text.
    answerLogon(m_dsn, "Другой", "пароль", false);
    m_window->Logon();
    EXPECT_EQ(settingsFileText(), before);
    EXPECT_EQ(SessionConnectionString(), session);
    EXPECT_EQ(m_window->TreeModel()->RootCount(), roots);
}

// A data source of the backend's driver whose database does not answer: a
// SQLite file in a folder that does not exist, a server on no socket.
QString writeUnreachableSource(TDbBackend backend)
{
    // The backend is part of the name, so the sources of the different backends do not replace
    // each other.
    const QString name = "Tavrel Broken " + BackendName(backend);
    const bool written = backend == TDbBackend::SQLite
        ? WriteUserDataSource(name, "SQLite3", {{"Database", "/nonexistent/folder/x.db"}})
        : WriteUserDataSource(name, "PostgreSQL Unicode",
                              {{"Servername", "/nonexistent"}, {"Port", "1"}, {"Database", "postgres"}});
    EXPECT_TRUE(written);
    return name;
}

// Takes one window through four steps: a logon that fails, a start on the source that worked
// before, a start on the broken source, and a logon that works. Each step begins with the settings
// and the window state that the one before has left, so their order cannot be changed.
TEST_P(LogonCommandTest, AnUnreachableDatabaseIsToldInRussianAndLeavesNoSessionBehind)
{
    using C = TTavrelCommand;
    startSession();
    const QString broken = writeUnreachableSource(backend());
    answerLogon(broken, "Смирнова", "секрет", true);
    m_window->Logon();
    // An assertion and not an expectation, because the next line takes the first element. The
    // errors are printed to show what came instead of the warning.
    ASSERT_EQ(m_warnings.size(), 1) << m_errors.join('\n').toStdString();
    const QString text = m_warnings[0];
    EXPECT_TRUE(text.startsWith("Не удалось подключиться к «" + broken + "»: ")) << text.toStdString();
    // Takes everything after the first empty line, further empty lines included: "A\n\nB\n\nC"
    // gives "B\n\nC".
    const QString driverText = text.section("\n\n", 1);
    EXPECT_FALSE(driverText.trimmed().isEmpty()) << "the driver's text below: " << text.toStdString();
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();

    // No session: every database command is off, the caption names no
    // source, the tree says what to do, no node of the old database stays.
    EXPECT_TRUE(SessionConnectionString().isEmpty());
    for (C command : SwitchedCommands())
        EXPECT_FALSE(m_window->Action(command)->isEnabled()) << CommandInfo(command).Name;
    // Logon must stay enabled without a session, since it is the way to get a new one.
    EXPECT_TRUE(m_window->Action(C::Logon)->isEnabled());
    EXPECT_EQ(m_window->windowTitle(), App::kTitle);
    EXPECT_EQ(m_window->TreeModel()->RootCount(), 0);
    EXPECT_EQ(m_window->Tree()->EmptyText(), App::kNoSessionHint);
    // Calls the command directly, past its disabled action: it must show no message without a
    // session either.
    m_window->Execute(C::ListOfList);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
    // The choice is kept in memory, the password nowhere else.
    EXPECT_EQ(m_window->LogonChoice(), (TLogonChoice{broken, "Смирнова", "секрет"}));
    EXPECT_FALSE(settingsFileText().contains("секрет"));

    // The next start goes back to the source that worked; the next logon
    // offers the one that failed.
    EXPECT_EQ(TTavrelSettings().DSN(), m_dsn);
    EXPECT_EQ(TTavrelSettings().FailedDSN(), broken);
    EXPECT_EQ(TTavrelSettings().LastUser(), "Смирнова");
    {
        // This dialog gets only the settings object and not the choice the window holds in memory,
        // so it tests what was stored.
        TFormLogon dialog(m_settings);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.DataSource(), broken);
    }
    // The failed logon has stored "Смирнова" as the last user, so the test's own user is put back
    // before the next start.
    TTavrelSettings().SetLastUser(userId());
    // Emptied here so that the count of 1 further down belongs to the failing start alone.
    m_warnings.clear();
    // SessionStart returns 0 when the session was opened and another value when it was not.
    ASSERT_EQ(m_window->SessionStart(), 0) << m_warnings.join('\n').toStdString();
    // The root nodes are waited for before their number is compared with the rows of the table.
    waitForRootLevel();
    EXPECT_EQ(m_window->TreeModel()->RootCount(), db().intValue("SELECT COUNT(*) FROM Izdelie"));
    EXPECT_TRUE(m_window->windowTitle().contains(m_dsn));
    for (C command : SessionCommands())
        EXPECT_TRUE(m_window->Action(command)->isEnabled()) << CommandInfo(command).Name;

    // A start on a source that does not answer says so too and opens nothing.
    TTavrelSettings().SetDSN(broken);
    EXPECT_NE(m_window->SessionStart(), 0);
    EXPECT_EQ(m_warnings.size(), 1);
    // The step before had opened a session, so an empty string here also shows that the failing
    // start did not leave the old one in place.
    EXPECT_TRUE(SessionConnectionString().isEmpty());
    EXPECT_FALSE(m_window->Action(C::NewIzdelie)->isEnabled());

    // A logon that works puts the failed source aside.
    answerLogon(m_dsn, userId(), "x", true);
    m_window->Logon();
    waitForRootLevel();
    // The failed source has to be forgotten after a success, or the next logon dialog would offer
    // it again.
    EXPECT_EQ(TTavrelSettings().FailedDSN(), "");
    EXPECT_EQ(TTavrelSettings().DSN(), m_dsn);
    EXPECT_EQ(m_window->TreeModel()->RootCount(), db().intValue("SELECT COUNT(*) FROM Izdelie"));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// The TEST_P cases above run only once their suite is instantiated with parameters, here the
// database backends.
TAVREL_DB_TEST_SUITE(LogonCommandTest);

class EditorPathTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearSettings(); }
    void TearDown() override { ClearSettings(); }
    TTavrelSettings m_settings;
};

// Each block makes a new dialog on the same settings. The first two must leave the key unwritten,
// the third stores a path and the fourth starts from that path, so the blocks depend on their
// order.
TEST_F(EditorPathTest, ThePathIsWrittenOnlyWhenAcceptedChanged)
{
    {
        TFormEditorPath dialog(m_settings);
        EXPECT_EQ(dialog.windowTitle(), "Текущие настройки");
        EXPECT_EQ(dialog.ChooseButton->toolTip(), "Выбрать");
        EXPECT_EQ(dialog.edFileName->text(), "");
        dialog.accept();
        EXPECT_FALSE(stored(TTavrelSettings::kTavrelEditor)); // unchanged: nothing written
    }
    {
        TFormEditorPath dialog(m_settings);
        // The text does differ here; rejecting the dialog alone must keep it from being stored.
        dialog.edFileName->setText("/opt/cad/bin/editor");
        dialog.reject();
        EXPECT_FALSE(stored(TTavrelSettings::kTavrelEditor));
    }
    {
        TFormEditorPath dialog(m_settings);
        QString startedIn;
        // Takes the place of the file dialog: it records the folder the choice would start in and
        // answers at once, without a modal window.
        dialog.ChooseFile = [&](const QString &folder) {
            startedIn = folder;
            return QStringLiteral("/opt/cad/bin/editor");
        };
        dialog.ChooseButton->click();
        EXPECT_EQ(startedIn, QDir::homePath()); // empty text: the home folder
        EXPECT_EQ(dialog.edFileName->text(), "/opt/cad/bin/editor");
        dialog.accept();
        EXPECT_EQ(m_settings.TavrelEditor(), "/opt/cad/bin/editor");
    }
    {
        TFormEditorPath dialog(m_settings);
        EXPECT_EQ(dialog.edFileName->text(), "/opt/cad/bin/editor");
        // With a path in the field the choice starts in the folder of that path and no longer in
        // the home folder.
        EXPECT_EQ(dialog.StartFolder(), "/opt/cad/bin");
        dialog.ChooseFile = [](const QString &) { return QString(); }; // cancelled
        // An empty answer stands for a cancelled choice and must not clear the field.
        dialog.ChooseButton->click();
        EXPECT_EQ(dialog.edFileName->text(), "/opt/cad/bin/editor");
        // Written again only when changed: a value put there meanwhile stays.
        TTavrelSettings::WriteValue(TTavrelSettings::kTavrelKey, TTavrelSettings::kTavrelEditor, "/other");
        // The field still holds the path it was opened with, so accept() sees no change and does
        // not write, although the stored value is now "/other". Writing regardless would bring the
        // old path back.
        dialog.accept();
        EXPECT_EQ(m_settings.TavrelEditor(), "/other");
    }
}

// Every label and button of the dialogs gets at least the room its text
// needs; with TAVREL_SCREENSHOT_DIR set, pictures of them are left there.
TEST_F(LogonDialogTest, DialogsGiveTheirTextsRoom)
{
    // The fixture of the logon tests is used so that this dialog has data sources to list.
    TFormLogon logon(m_settings);
    QCoreApplication::processEvents();
    TFormEditorPath editor(m_settings);
    TFormAbout about;
    TFormSplash splash;
    const QString folder = qEnvironmentVariable("TAVREL_SCREENSHOT_DIR");
    for (QWidget *dialog : std::initializer_list<QWidget *>{&logon, &editor, &about, &splash}) {
        dialog->show();
        // The layout gives the children their sizes when the dialog is shown, so the pending
        // events are handled before anything is measured.
        QCoreApplication::processEvents();
        for (const QWidget *child : dialog->findChildren<QWidget *>()) {
            // Hidden children are passed over, and of the visible ones only labels and push
            // buttons are measured.
            if (!child->isVisible() || (!qobject_cast<const QLabel *>(child) && !qobject_cast<const QPushButton *>(child)))
                continue;
            // A label with a picture has no text that could be cut off.
            if (const auto *label = qobject_cast<const QLabel *>(child); label && !label->pixmap().isNull())
                continue;
            // A width equal to the hint is enough; less would cut the text. The class names in the
            // message tell which dialog and which kind of child failed.
            EXPECT_GE(child->width(), child->minimumSizeHint().width())
                << dialog->metaObject()->className() << " " << child->metaObject()->className();
        }
        if (!folder.isEmpty()) {
            EXPECT_TRUE(dialog->grab().save(folder + '/' + dialog->metaObject()->className() + ".png"));
        }
    }
}

// Checks the fixed texts, the link to the help file and the picture. The about dialog's link is
// tested with a desktop that fails to open it.
TEST(SplashAndAbout, ShowTheirTexts)
{
    TFormSplash splash;
    EXPECT_EQ(splash.size(), QSize(356, 260));
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.TitleLabel()->text(), "Tavrel");
    EXPECT_EQ(splash.TitleLabel()->font().pointSize(), 18);
    EXPECT_EQ(splash.VersionLabel()->text(), "версия 1.0.0.1");

    TFormAbout about;
    EXPECT_EQ(about.windowTitle(), "Автор и версия продукта");
    QStringList texts;
    // The labels are found by type and their texts compared without regard to order, so the layout
    // may change without breaking the test.
    for (const QLabel *label : about.findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains("Tavrel"));
    EXPECT_TRUE(texts.contains("1998 г"));
    EXPECT_TRUE(texts.contains("версия 1.0.0.1"));
    // Help is the README that ships with the program, handed to the
    // desktop; without a program for it the user is told.
    const QString readme = ReadmeFile();
    EXPECT_TRUE(QFileInfo(readme).isFile()) << readme.toStdString();
    // The label holds HTML, so the path is looked for in its escaped form: an ampersand in a
    // folder name would stand there as "&amp;".
    EXPECT_TRUE(about.LinkLabel()->text().contains(readme.toHtmlEscaped()));
    QList<QUrl> opened;
    QStringList warnings;
    // Returning false plays a desktop without a program for the file, which must lead to one
    // warning that names it.
    about.OpenUrl = [&](const QUrl &url) {
        opened.append(url);
        return false;
    };
    about.ShowWarning = [&](const QString &text) { warnings.append(text); };
    // Emits what a click on the link would emit, with the address as a string; the handler must
    // turn it back into the same file URL.
    emit about.LinkLabel()->linkActivated(QUrl::fromLocalFile(readme).toString());
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(readme)});
    EXPECT_EQ(warnings, QStringList{App::FileNotShownText(readme)});
    const auto buttons = about.findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "Да");
    // The picture is the JPEG of the resources.
    bool picture = false;
    // One label with a pixmap is enough; the text labels have none.
    for (const QLabel *label : about.findChildren<QLabel *>())
        picture = picture || !label->pixmap().isNull();
    EXPECT_TRUE(picture);
}

// True when every pixel is fully transparent, whatever its colour; a single pixel with some alpha
// makes it false. A pixmap without any size counts as blank too, because the loops do not run.
bool blank(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

TEST(IconSet, EveryImageInUseIsDrawnAndTheOthersAreEmpty)
{
    // The check works in both directions: a listed image must have visible pixels and an unlisted
    // one, such as 4 or 5, must have none. Drawing a new image therefore needs its number added
    // here.
    const QList<int> treeImages = {0, 1, 2, 3, 6, 7, 8, 9, 10, 11};
    for (int i = 0; i < TreeImages::Count; ++i)
        EXPECT_EQ(blank(Icons::TreeImage(i)), !treeImages.contains(i)) << "tree image " << i;
    QList<int> actionImages;
    // The numbers in use come from the command table, so a command that gets a new image makes the
    // test ask for the drawing. A negative number means that the command has no image.
    for (const TCommandInfo &info : TavrelCommands())
        if (info.Image >= 0)
            actionImages.append(info.Image);
    for (int i = 0; i < Icons::ActionImageCount; ++i)
        EXPECT_EQ(blank(Icons::ActionImage(i, 24)), !actionImages.contains(i)) << "action image " << i;
    // A node shows its state image beside the node image, another one when selected.
    const QIcon icon = Icons::NodeIcon(TreeImages::Detailes, TreeImages::Leaf, TreeImages::LeafSelected);
    EXPECT_EQ(icon.actualSize(Icons::NodeIconSize()), Icons::NodeIconSize());
    // The two states are compared as images, since the selected node must be recognisable by its
    // picture.
    EXPECT_NE(icon.pixmap(Icons::NodeIconSize(), QIcon::Normal).toImage(),
              icon.pixmap(Icons::NodeIconSize(), QIcon::Selected).toImage());
}

// Lays the same area out in both directions with several counts. Along the direction the tiles
// must follow each other without a break and add up to the full length; across it each must fill
// the area.
TEST(ChildWindowLayout, TilesShareTheAreaWithoutGapsOrOverlaps)
{
    // The sides do not divide evenly by most of the counts: 1000 / 3 leaves 1, 1000 / 7 leaves 6
    // and 601 / 2 leaves 1. The tiles have to take up that remainder.
    const QRect area(0, 0, 1000, 601);
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        for (int count : {1, 2, 3, 7}) {
            const QList<QRect> rects = TiledRects(area, count, orientation);
            ASSERT_EQ(rects.size(), count);
            int covered = 0;
            for (int i = 0; i < count; ++i) {
                covered += orientation == Qt::Horizontal ? rects[i].width() : rects[i].height();
                if (i > 0) {
                    // QRect::right() is left + width - 1, hence the added 1: a tile at 0 with a
                    // width of 333 has its right edge at 332, and the next must start at 333.
                    EXPECT_EQ(orientation == Qt::Horizontal ? rects[i].left() : rects[i].top(),
                              orientation == Qt::Horizontal ? rects[i - 1].right() + 1 : rects[i - 1].bottom() + 1);
                }
                EXPECT_EQ(orientation == Qt::Horizontal ? rects[i].height() : rects[i].width(),
                          orientation == Qt::Horizontal ? area.height() : area.width());
            }
            // Catches a remainder that was dropped: three tiles of 333 would touch each other and
            // still cover only 999 of 1000.
            EXPECT_EQ(covered, orientation == Qt::Horizontal ? area.width() : area.height());
        }
    }
    // No windows means no tiles, and the count must not be divided by.
    EXPECT_TRUE(TiledRects(area, 0, Qt::Vertical).isEmpty());
}

// Packs an item into drag data, reads it back and compares it field by field; then tries data that
// holds no item.
TEST(ItemDrag, CarriesTheItemAndRefusesAnythingElse)
{
    TIzd item;
    item.Id = 12;
    item.Author = 3;
    item.Cipher = "ВТР.112.002";
    item.Named = "Колесо рабочее";
    item.TableName = "Detailes";
    item.Format = "А3";
    item.FileName = "/drawings/112-002.dwg";
    item.Description = "Отливка";
    // The caller owns the returned object, so it is put into a unique_ptr.
    std::unique_ptr<QMimeData> data(MakeItemDrag(item));
    const std::optional<TIzd> back = DraggedItem(data.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Id, 12);
    EXPECT_EQ(back->Author, 3);
    EXPECT_EQ(back->Cipher, item.Cipher);
    EXPECT_EQ(back->Named, item.Named);
    EXPECT_EQ(back->TableName, item.TableName);
    EXPECT_EQ(back->Format, item.Format);
    EXPECT_EQ(back->FileName, item.FileName);
    EXPECT_EQ(back->Description, item.Description);

    QMimeData text;
    // The text looks like a cipher, but it has another MIME type, and the type decides.
    text.setText("ВТР.112.002");
    EXPECT_FALSE(DraggedItem(&text));
    QMimeData garbage;
    // The type is right but two bytes cannot hold an item, so the reader must refuse them and not
    // return a partly filled one.
    garbage.setData(kItemDragMimeType, "\x01\x02");
    EXPECT_FALSE(DraggedItem(&garbage));
    // A null pointer is a permitted argument and gives no item.
    EXPECT_FALSE(DraggedItem(nullptr));
}

} // namespace
