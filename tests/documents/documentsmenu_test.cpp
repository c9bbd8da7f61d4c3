// "Сервис → Документы…" from the main window on the demo database (both
// backends): the shipped "Перечень деталей.tpl" is chosen, its parameter
// asked for and typed, and the filled document reaches the preview, a PDF
// file and a document file; a document opens in the editor; a recent file
// that is gone is told and dropped; a template whose query lacks an input
// gets the generator's message.

#include "mainwindowfixture.h"
#include "modalwatcher.h"

#include "documents/documentsregistration.h"
#include "documents/formdocparams.h"
#include "documents/tfdocuments.h"

#include "docgen/docwindows.h"
#include "docgen/editfrm.h"
#include "docgen/prevfrm.h"
#include "docgen/templatewriter.h"
#include "docgen/textfile.h"
#include "docgen/workplace.h"

#include "db/installlayout.h"

#include "app/commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString kPartsTemplate = QStringLiteral("Перечень деталей.tpl");

// The -layout option keeps words standing on one line of the page together, which the searches for
// whole phrases need. If the tool does not finish within 30 seconds the result is empty, so those
// searches fail.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    return p.waitForFinished(30000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// Works the window as a user would, with the questions answered in code. A test sets m_target and
// m_part before a command runs, and reads what the dialogs showed from the other fields once
// withDocuments returns.
class DocumentsMenuTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it must
        // be looked for here before the rest is set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_dir.isValid());
        RegisterDocumentWindows();
        InstallDocWindows();
        // Stands in for the file dialog. The lambda reads m_target when it is called, so a test
        // can change the target between two commands. It holds this fixture, and so it is set
        // again for each test.
        TFDocuments::AskFileName() = [this](QWidget *, const QString &, const QString &, const QString &, bool) {
            return m_target;
        };
        startSession();
    }

    // Opens "Документы" through the command and hands the window to `work`;
    // the dialogs it opens are answered here: the parameters get `m_part`,
    // the preview is waited for, looked at and closed, messages recorded.
    void withDocuments(const std::function<void(TFDocuments &)> &work)
    {
        QAction *action = m_window->Action(TTavrelCommand::Documents);
        ASSERT_TRUE(action->isEnabled());
        bool opened = false;
        // The watcher has to exist before the command is triggered. Its callback is entered again
        // while it is still running: `work` runs inside the branch for the documents window, and
        // each dialog opened from there arrives as a further call with its own branch.
        TModalWatcher watcher([&](QWidget *modal) {
            if (auto *documents = qobject_cast<TFDocuments *>(modal)) {
                opened = true;
                EXPECT_EQ(documents->windowTitle(), QStringLiteral("Документы"));
                work(*documents);
                // Closes the window once `work` is done, so that the triggered command can come to
                // its end.
                documents->close();
            } else if (auto *params = qobject_cast<TFormDocParams *>(modal)) {
                QLineEdit *field = params->Field(QStringLiteral("Обозначение"));
                ASSERT_NE(field, nullptr);
                // Taken before the field is overwritten, since the point is to see what the dialog
                // offered by itself.
                m_offered << field->text();
                field->setText(m_part);
                EXPECT_TRUE(params->Fill()) << params->Error().toStdString();
            } else if (auto *preview = qobject_cast<TPrevFrm *>(modal)) {
                // Pages may still be in the making when the window appears, so both conditions are
                // waited for: not busy, and at least one page. After 20 seconds the check fails
                // and the test goes on.
                EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->busy() && preview->pageCount() > 0; }, 20000));
                m_pages = preview->pageCount();
                m_previewTitle = preview->windowTitle();
                if (m_pages > 0) {
                    EXPECT_TRUE(preview->writePdf(m_dir.filePath(QStringLiteral("preview.pdf"))));
                }
                preview->close();
            } else if (auto *editor = qobject_cast<TEditFrm *>(modal)) {
                // In "Execute" the editor hands the document to the preview
                // and closes itself; a document, or a failed build, stays.
                QPointer<TEditFrm> guard(editor);
                // The editor may be deleted during the wait. The guard then turns null, which ends
                // the wait as a success and keeps the lines below from touching a dead window.
                EXPECT_TRUE(QTest::qWaitFor([&] { return !guard || guard->ready(); }, 20000));
                if (guard && guard->isVisible()) {
                    // An editor without a sheet is recorded as -1, which sets it apart from a
                    // sheet with no components on it.
                    m_editorComponents = guard->sheet() ? int(guard->sheet()->components().size()) : -1;
                    guard->close();
                }
            } else {
                // Whatever window is left is closed, known or not, because an open modal window
                // would hold up the test. Only message boxes leave their text behind.
                if (auto *box = qobject_cast<QMessageBox *>(modal))
                    m_boxes << box->text();
                modal->close();
            }
        });
        action->trigger();
        EXPECT_TRUE(opened);
    }

    QTemporaryDir m_dir;
    QString m_target;
    // Part of a designation, not a whole one: the query finds designations that contain it.
    QString m_part = QStringLiteral("111.");
    QStringList m_offered;
    QStringList m_boxes;
    int m_pages = 0;
    QString m_previewTitle;
    // Stays -1 when no editor was left open, so a check for more than 0 also proves that one was
    // seen.
    int m_editorComponents = -1;
};

TEST_P(DocumentsMenuTest, TheShippedTemplateIsFilledWithTheTypedParameterPreviewedWrittenAndSaved)
{
    QAction *command = m_window->Action(TTavrelCommand::Documents);
    // The ampersand marks the shortcut letter in a menu text and is removed before comparing, here
    // and for the menu's title below.
    EXPECT_EQ(command->text().remove(u'&'), QStringLiteral("Документы…"));
    bool inService = false;
    for (QAction *menu : m_window->menuBar()->actions())
        if (menu->text().remove(u'&') == QStringLiteral("Сервис") && menu->menu())
            inService = menu->menu()->actions().contains(command);
    EXPECT_TRUE(inService) << "\"Сервис\" holds the command";
    const QString shipped = QDir(ShippedTemplatesFolder()).filePath(kPartsTemplate);
    ASSERT_TRUE(QFile::exists(shipped)) << shipped.toStdString();
    const QString pdf = m_dir.filePath(QStringLiteral("parts.pdf"));
    const QString dcm = m_dir.filePath(QStringLiteral("parts.dcm"));
    withDocuments([&](TFDocuments &documents) {
        // A fatal failure in here leaves only the lambda; the window is still closed and the
        // checks after withDocuments still run.
        ASSERT_TRUE(documents.SelectFile(shipped)) << "listed among the shipped templates";
        EXPECT_TRUE(documents.Button(TDocCommand::SaveDocument)->isEnabled());
        EXPECT_TRUE(documents.Run(TDocCommand::Preview));
        // Set just before the command that asks for it; the preview before it needs no target.
        m_target = pdf;
        EXPECT_TRUE(documents.Run(TDocCommand::Pdf));
        m_target = dcm;
        EXPECT_TRUE(documents.Run(TDocCommand::SaveDocument));
        // The template has become the newest recent file.
        ASSERT_FALSE(documents.Files().Recent().isEmpty());
        EXPECT_EQ(documents.Files().Recent().first(), QDir::cleanPath(shipped));
        // The first top item is the group of recent files, and its first child the newest of them.
        // The row shows the bare file name without the folder.
        EXPECT_EQ(documents.List()->topLevelItem(0)->child(0)->text(0), kPartsTemplate);
    });
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join(u'\n').toStdString();
    // Asked each time; the value typed first is offered again.
    EXPECT_EQ(m_offered, (QStringList{QString(), m_part, m_part}));
    EXPECT_EQ(m_pages, 1);
    EXPECT_EQ(m_previewTitle, QStringLiteral("Предварительный просмотр"));

    // The skip comes after the checks on the window and the preview, so those count without the
    // tool. Everything below it is left out, the saved document and the settings included.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    // The two files come by different ways, one written from the preview window and one by the PDF
    // command, and both must hold the same data.
    for (const QString &file : {m_dir.filePath(QStringLiteral("preview.pdf")), pdf}) {
        const QString text = pdfText(file);
        EXPECT_TRUE(text.contains(QStringLiteral("ПЕРЕЧЕНЬ ДЕТАЛЕЙ"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Обозначение содержит «111.»"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("ВТР.111.001"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Корпус спиральный"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("ВТР.111.113"))) << text.toStdString();
        // "ВТР.111.113" contains "111." and is listed; "ВТР.112.001" does not contain it and must
        // be absent. Without this check a report that ignored the parameter would pass.
        EXPECT_FALSE(text.contains(QStringLiteral("ВТР.112.001"))) << "filtered by the parameter";
    }
    QStringList lines;
    ASSERT_TRUE(readTextLines(dcm, lines));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("*** KVO Document File ***"));
    EXPECT_TRUE(lines.contains(QStringLiteral("ВТР.111.001")));
    EXPECT_EQ(TTavrelSettings().ReadValue(TTavrelSettings::kTavrelKey, TDocumentFiles::kRecentValue + u'1'),
              QDir::cleanPath(shipped))
        << "kept in the user's settings";
}

TEST_P(DocumentsMenuTest, ADocumentOfTheUsersFolderOpensAndAVanishedRecentFileIsToldAndDropped)
{
    const QString folder = m_dir.filePath(QStringLiteral("мои"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString document = QDir(folder).filePath(QStringLiteral("ОБРАЗЕЦ.DCM"));
    // A copy, because the test deletes the file later on.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVREL_DOCGEN_DATA "/sample.dcm"), document));
    // Must be set before ChooseUserFolder runs, which takes its folder from this answer.
    TFDocuments::AskFolder() = [&](QWidget *, const QString &) { return folder; };
    withDocuments([&](TFDocuments &documents) {
        documents.ChooseUserFolder();
        ASSERT_TRUE(documents.SelectFile(document)) << "listed among the user's own, whatever the letter case";
        EXPECT_FALSE(documents.Button(TDocCommand::SaveDocument)->isEnabled()) << "a document is one already";
        // A document goes to the editor and is not filled in, so no parameters are asked for. The
        // watcher counts the components on the sheet and closes the editor.
        EXPECT_TRUE(documents.Run(TDocCommand::Preview));
        EXPECT_EQ(documents.Files().Recent(), QStringList{document});

        ASSERT_TRUE(QFile::remove(document));
        // RunOn takes the path directly, so the vanished file can be tried without a row being
        // selected. It returns false, shows the message and drops the entry from the recent files.
        EXPECT_FALSE(documents.RunOn(document, TDocCommand::Preview));
        EXPECT_TRUE(documents.Files().Recent().isEmpty());
        // The file must be gone from both groups that held it, the recent files and the user's
        // folder.
        EXPECT_FALSE(documents.SelectFile(document));
    });
    EXPECT_GT(m_editorComponents, 0) << "the document is on the editor's sheet";
    // The whole list is compared, so it also proves that the preview of the document, while it
    // still existed, gave no message.
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("Файл \"%1\" не найден.").arg(document)});
    EXPECT_EQ(TTavrelSettings::ReadValue(TTavrelSettings::kTavrelKey, TDocumentFiles::kUserFolderValue), folder);
}

TEST_P(DocumentsMenuTest, AQueryInputWithoutItsVariableGetsTheGeneratorsMessage)
{
    TTemplateData t;
    ASSERT_TRUE(TTemplateFile::read(QDir(ShippedTemplatesFolder()).filePath(kPartsTemplate), t).ok);
    // The next line indexes into the queries, so their number is made certain first.
    ASSERT_EQ(t.Queries.size(), 1);
    // Points the input at a name the template has no variable for. Such an input is not asked for,
    // so the parameter dialog never appears and the gap is found only when the document is built.
    t.Queries[0].VarsIn[0].Source = QStringLiteral("Шифр");
    const QString broken = m_dir.filePath(QStringLiteral("без параметра.tpl"));
    ASSERT_TRUE(writeTextLines(broken, TemplateLines(t)));
    withDocuments([&](TFDocuments &documents) { documents.RunOn(broken, TDocCommand::Preview); });
    EXPECT_TRUE(m_offered.isEmpty()) << "no variable of the template is taken by a query";
    ASSERT_FALSE(m_boxes.isEmpty());
    // Only the first message is compared; others may follow it.
    EXPECT_EQ(m_boxes.first(), QStringLiteral("Не все входные параметры запроса \"Детали по обозначению\" заданы!"));
}

TAVREL_DB_TEST_SUITE(DocumentsMenuTest);

} // namespace
