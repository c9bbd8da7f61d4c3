// "История изменений" and "Структура на момент" on the offscreen platform,
// on both backends: opened from an item card, the list of lists and for a
// tree node; the lines of the history, the filter by user and period, the
// CSV written; a line of a product's history opens its structure as it was
// after that change, read-only.
//
// With TAVREL_SHOT_DIR set, the windows are saved there as pictures.

#include "cardstest.h"

#include "history/csvfile.h"
#include "history/documentrun.h"
#include "history/historyconstants.h"
#include "history/historyregistration.h"
#include "history/noticedialog.h"
#include "history/tfcompare.h"
#include "history/tfhistory.h"
#include "history/tfpaststructure.h"

#include "cards/fcarditem.h"
#include "cards/flistoflist.h"
#include "cards/itemlistview.h"

#include "app/commands.h"
#include "app/shellservices.h"
#include "app/windowregistry.h"

#include "spec/specification.h"

#include "model/itemkinds.h"
#include "model/izd.h"
#include "model/treenodevalue.h"
#include "model/queryroutines.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Each test makes known changes in the database or the windows, opens a window the way the program
// does and compares what it shows with those changes. The windows fill themselves by a walk, so a
// test has to wait for it before reading rows; shown does so for a window just opened, and
// WaitForWalk after each later StartWalk. File names, version names, error messages, previews and
// printing go through replaceable handlers. A test puts its own lambda there and restores the old
// handler afterwards, since the lambdas hold references to the test's locals.
class HistoryWindowTest : public CardsTest
{
protected:
    void SetUp() override
    {
        CardsTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here before anything else is done.
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterHistoryWindows();
    }

    // Goes through the open child forms and keeps the last one of the wanted type, so with two of
    // a kind the later in the list wins. Null when there is none.
    template <class Window>
    Window *child() const
    {
        Window *found = nullptr;
        for (TRForm *form : childForms())
            if (auto *window = qobject_cast<Window *>(form))
                found = window;
        return found;
    }
    // Waits up to 5 seconds for the window to exist, then up to 10 for its heading. A timeout is
    // only an EXPECT failure and the result can be null, so callers assert on it before use.
    template <class Window>
    Window *shown()
    {
        Window *window = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (window = child<Window>()) != nullptr; }, 5000));
        // Its walk starts with the initialisation message and shows a heading when done.
        if (window) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    // Called again on each poll, because the first poll can come before the
                    // initialisation message has started the walk, and then there is nothing to
                    // wait for yet. The heading is what tells that the walk is over.
                    window->WaitForWalk();
                    return !window->Heading()->text().isEmpty();
                },
                10000));
        }
        return window;
    }
    // Texts of one column from the top-level rows, top to bottom, so comparing with a list checks
    // the order of the rows too.
    static QStringList column(const QTreeWidget *list, int c)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.append(list->topLevelItem(i)->text(c));
        return out;
    }
    static void shot(QWidget *window, const QString &name)
    {
        const QString folder = qEnvironmentVariable("TAVREL_SHOT_DIR");
        if (folder.isEmpty())
            return;
        // Inside the main window the parent widget is the frame around the form, so the picture
        // takes in the title bar as well.
        QWidget *frame = window->parentWidget() ? window->parentWidget() : window;
        frame->resize(1000, 520);
        // Lets the resize reach the layouts before the picture is taken.
        QApplication::processEvents();
        frame->grab().save(folder + u'/' + name + QStringLiteral(".png"));
    }
    // Ids are looked up by cipher, so the tests do not depend on how a backend numbered the rows.
    int shaft() { return db().intValue("SELECT id FROM Detailes WHERE cipher = 'ВТР.112.001'"); }
    int station() { return db().intValue("SELECT id FROM Izdelie WHERE cipher = 'ВТР.300.000'"); }
};

TEST_P(HistoryWindowTest, TheCardOpensTheHistoryOfItsItemFilteredAndSavedAsCsv)
{
    const int id = shaft();
    {
        TDetailOne detail(connectionString());
        detail.id.Assign(id);
        detail.Load();
        // The name and the note are saved by two separate updates, which gives the two rows
        // expected below, the note on top as the later one.
        detail.named.SetValue("Вал ведущий");
        detail.Update();
        detail.description.SetValue("сталь 45");
        detail.Update();
    }
    const TFormParams params{NamedParam("id_item", id)};
    TFCardItem *card = openForm<TFCardItem>(" Изменить деталь", &params);
    ASSERT_NE(card, nullptr);
    auto *action = card->findChild<QAction *>("ShowHistory");
    ASSERT_NE(action, nullptr);
    action->trigger();
    TFHistory *window = shown<TFHistory>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), kHistoryAlias);
    EXPECT_TRUE(window->Heading()->text().startsWith("Деталь ВТР.112.001 Вал ведущий")) << window->Heading()->text().toStdString();
    // Columns 3, 4 and 5 hold what changed, the value before and the value after. The note was
    // empty before, hence the empty string in the first row of column 4.
    EXPECT_EQ(column(window->List(), 3), QStringList({"Изменено: Примечание", "Изменено: Наименование"}));
    EXPECT_EQ(column(window->List(), 4), QStringList({"", "Вал"}));
    EXPECT_EQ(column(window->List(), 5), QStringList({"сталь 45", "Вал ведущий"}));
    shot(window, "history");

    // The one user, then a period after today.
    ASSERT_EQ(window->User()->count(), 2);
    // Both changes were made by this user, so choosing the name must hide nothing.
    window->User()->setCurrentIndex(1);
    EXPECT_EQ(window->List()->topLevelItemCount(), 2);
    window->From()->setDate(QDate::currentDate().addDays(1));
    window->To()->setDate(QDate::currentDate().addDays(2));
    EXPECT_EQ(window->List()->topLevelItemCount(), 0);
    // A period that starts and ends today must bring both rows back, which shows that both end
    // dates belong to the period.
    window->From()->setDate(QDate::currentDate());
    window->To()->setDate(QDate::currentDate());
    ASSERT_EQ(window->List()->topLevelItemCount(), 2);

    QTemporaryDir folder;
    const QString path = folder.filePath("история.csv");
    const auto askCsvPath = AskCsvFilePath();
    // Gives the path without asking anybody and checks the file name suggested, which is made from
    // the item's label. The lambda refers to the local path, so the old handler goes back before
    // anything that could leave the test early.
    AskCsvFilePath() = [&](QWidget *, const QString &, const QString &suggested) {
        EXPECT_EQ(suggested, "История ВТР.112.001 Вал ведущий.csv");
        return path;
    };
    for (QAction *tool : window->findChildren<QAction *>())
        if (tool->text() == "Сохранить в CSV…")
            tool->trigger();
    AskCsvFilePath() = askCsvPath;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file must hold the same text as the CSV made from the rows now shown, so what is saved
    // follows the filter.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), HistoryCsv(window->Shown()));
    // A detail enters no structure of its own.
    for (QAction *tool : window->findChildren<QAction *>()) {
        if (tool->text() == "Структура на момент…") {
            EXPECT_FALSE(tool->isEnabled());
        }
    }
}

TEST_P(HistoryWindowTest, ALineOfAProductsHistoryOpensItsStructureAsItWasThen)
{
    const int product = station();
    TDetailOne detail(connectionString());
    detail.cipher.SetValue("ВТР.300.901");
    detail.named.SetValue("Табличка");
    detail.Insert();
    // The arguments after the child are position 12, zone Б4 and quantity 2, as the history row
    // checked below spells them out. The link's id is kept for the removal.
    const int added = AddLink("Izdelie_Detailes_tree", product, detail.NewId(), 12, "Б4", "2");
    // Removing the link at once leaves the live structure as it was, with the plate known only
    // from the journal.
    ASSERT_TRUE(RemoveLinkRow("Izdelie_Detailes_tree", added));

    TIzdNode node;
    node.TableName = "Izdelie";
    node.Id = product;
    // The item comes as a tree node here, not as a form parameter as from the card, so this covers
    // the other way of telling the window which item to show.
    const TTreeNodeValue nodeValue{{}, node};
    OpenTavrelForm(kHistoryAlias, nullptr, &nodeValue, {}, m_window.get());
    TFHistory *window = shown<TFHistory>();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(column(window->List(), 3),
              QStringList({"Убрано из состава: деталь ВТР.300.901 Табличка",
                           "Добавлено в состав: деталь ВТР.300.901 Табличка"}));
    // Row 1 is the addition, the older of the two changes, so its details stand in the column for
    // the value after.
    EXPECT_EQ(column(window->List(), 5)[1], "количество 2, зона Б4, позиция 12");

    // The argument is the row in the list. After row 1 the plate is in the structure; after row 0
    // it would already be gone.
    window->OpenStructureAt(1); // after the addition
    TFPastStructure *past = shown<TFPastStructure>();
    ASSERT_NE(past, nullptr);
    EXPECT_EQ(past->windowTitle(), kPastStructureAlias);
    const QStringList lines = past->NodeLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), "ВТР.300.000|Установка повышения давления УПД 2-50");
    // A line is name parts, quantity, zone and position joined by bars, with two spaces of indent
    // for one level below the root. The match is on the whole line, so a wrong depth fails as
    // well.
    EXPECT_TRUE(lines.contains("  ВТР.300.901|Табличка|2|Б4|12")) << lines.join("\n").toStdString();
    EXPECT_TRUE(past->Heading()->text().contains("только для просмотра"));
    // The moment is compared as text to the second, in the form the history's time column uses.
    EXPECT_EQ(past->Moment()->dateTime().toString("dd.MM.yyyy HH:mm:ss"), column(window->List(), 0)[1]);
    shot(past, "paststructure");

    // Compared with now: the plate was removed since.
    past->OpenComparison();
    TFCompare *compare = shown<TFCompare>();
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(compare->windowTitle(), kCompareAlias);
    EXPECT_FALSE(compare->Comparison().Same());
    // The side before reads 2, zone Б4, position 12, and the side after is empty, as the plate is
    // no longer there.
    EXPECT_TRUE(compare->NodeLines().contains("ВТР.300.901|Табличка|удалено|2, зона Б4, поз. 12|"))
        << compare->NodeLines().join("\n").toStdString();
    ASSERT_EQ(compare->Totals()->topLevelItemCount(), 1);
    EXPECT_EQ(compare->Totals()->topLevelItem(0)->text(1), "Табличка");
    // The total is the quantity now less the quantity then: 0 - 2 = -2. The plate is the only part
    // whose total differs, so there is a single row.
    EXPECT_EQ(compare->Totals()->topLevelItem(0)->text(4), "-2");
    shot(compare, "compare");

    // Folded where nothing differs: the units of the station stay closed
    // (their rows made only when opened), the path to a change is open.
    int folded = 0;
    for (int i = 0; i < compare->Tree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = compare->Tree()->topLevelItem(i);
        // A closed unit has no child rows yet and shows its arrow only through this policy. Rows
        // without it are either leaves or already filled, and are passed over.
        if (row->childIndicatorPolicy() != QTreeWidgetItem::ShowIndicator)
            continue;
        EXPECT_FALSE(row->isExpanded()) << row->text(0).toStdString();
        EXPECT_EQ(row->childCount(), 0) << row->text(0).toStdString();
        if (++folded == 1) {
            // Opening the row has to make its children before setExpanded returns, since they are
            // counted on the next line. One unit is enough to show it.
            row->setExpanded(true);
            EXPECT_GT(row->childCount(), 0) << row->text(0).toStdString();
            // The unit was folded because nothing in it differs, so column 2 must be empty for
            // each of its children.
            for (int c = 0; c < row->childCount(); ++c)
                EXPECT_TRUE(row->child(c)->text(2).isEmpty()) << row->child(c)->text(0).toStdString();
        }
    }
    // Without a folded row the loop above would have checked nothing and still passed.
    EXPECT_GT(folded, 0);

    // Printed: the preview gets the comparison; a PDF file; the change
    // notice with the answers given.
    QTemporaryDir printed;
    QStringList runs;
    const auto runDocument = HistoryDocumentRun();
    // Notes the template's file name and writes a PDF named by the run's number: the comparison
    // becomes 1.pdf and the notice 2.pdf, which is read back below.
    HistoryDocumentRun() = [&](TDoc &doc) {
        runs.append(QFileInfo(doc.TemplateName()).fileName());
        return doc.ExecutePdf(printed.filePath(QStringLiteral("%1.pdf").arg(runs.size())));
    };
    EXPECT_TRUE(compare->Print());
    // Writes to the path given without going through the handler, which is why three calls leave
    // only two names in runs.
    EXPECT_TRUE(compare->SavePdf(printed.filePath("сравнение.pdf")));
    TNoticeAnswers answers;
    answers.Number = "ВТР.12-27";
    answers.Reason = "Табличка не нужна";
    answers.Signers = QStringList{"Смирнова Е. Н."};
    EXPECT_TRUE(compare->ShowNotice(answers));
    HistoryDocumentRun() = runDocument;
    EXPECT_EQ(runs, QStringList({"Сравнение структур.tpl", "Извещение об изменении.tpl"}));
    EXPECT_TRUE(QFile::exists(printed.filePath("сравнение.pdf")));
    // The text of the PDF is checked only where pdftotext is installed; elsewhere the test ends
    // with the checks on the files and the runs.
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QProcess text;
        // With -layout the cells of a table row stay on one text line. The pattern for the plate's
        // row relies on it, as a dot does not match a line break.
        text.start("pdftotext", {"-layout", printed.filePath("2.pdf"), "-"});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString notice = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(notice.contains(QRegularExpression("Извещение\\s+ВТР.12-27"))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QRegularExpression("Обозначение\\s+ВТР.300.000"))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QRegularExpression("1\\s+ВТР.300.000.*ВТР.300.901\\s+Табличка\\s+2, зона Б4, поз.\\s+исключено")))
            << notice.toStdString();
        // The only signer given lands beside the first role.
        EXPECT_TRUE(notice.contains(QRegularExpression("Разработал\\s+Смирнова Е. Н."))) << notice.toStdString();
        if (const QString folder = qEnvironmentVariable("TAVREL_SHOT_DIR"); !folder.isEmpty()) {
            // QFile::copy does not overwrite, so a picture left by the other backend or an earlier
            // run has to go first.
            QFile::remove(folder + "/notice-window.pdf");
            QFile::copy(printed.filePath("2.pdf"), folder + "/notice-window.pdf");
        }
    }

    // Now, by the moment: the detail is gone again.
    past->Moment()->setDateTime(QDateTime::currentDateTime().addSecs(1));
    // Setting the moment is followed by an explicit walk and a wait; the lines read before it ends
    // could still be those of the old moment.
    past->StartWalk();
    past->WaitForWalk();
    EXPECT_FALSE(past->NodeLines().contains("  ВТР.300.901|Табличка|2|Б4|12"));
    // Exactly one line fewer: the plate has gone and nothing else went with it.
    EXPECT_EQ(past->NodeLines().size(), lines.size() - 1);
}

// A version fixed from the window, then the live structure changed: the
// version still shows as it was stored.
TEST_P(HistoryWindowTest, AFixedVersionShowsAsStored)
{
    TIzdNode node;
    node.TableName = "Izdelie";
    node.Id = station();
    const TTreeNodeValue nodeValue{{}, node};
    OpenTavrelForm(kPastStructureAlias, nullptr, &nodeValue, {}, m_window.get());
    // The form is there as soon as OpenTavrelForm returns, so child is enough and no polling is
    // needed.
    auto *past = child<TFPastStructure>();
    ASSERT_NE(past, nullptr);
    QApplication::processEvents(); // the initialisation message
    ASSERT_EQ(past->Source()->count(), 1); // no versions yet
    past->Moment()->setDateTime(QDateTime::currentDateTime().addSecs(1));
    const auto askName = TFPastStructure::AskVersionName();
    TFPastStructure::AskVersionName() = [](QWidget *) { return QStringLiteral("Выпуск 1"); };
    // The result is kept and the handler restored before the ASSERT, which would otherwise leave
    // the test with the handler still replaced.
    const bool fixed = past->FixVersion();
    TFPastStructure::AskVersionName() = askName;
    ASSERT_TRUE(fixed);
    past->WaitForWalk();
    // The list of sources had one entry; the new version is added as the second and chosen at
    // once, so the lines read next are the version's.
    ASSERT_EQ(past->Source()->count(), 2);
    EXPECT_EQ(past->Source()->currentIndex(), 1);
    EXPECT_TRUE(past->Heading()->text().contains("Версия «Выпуск 1», зафиксирована")) << past->Heading()->text().toStdString();
    const QStringList stored = past->NodeLines();
    // Guards the comparison below: two nearly empty lists would be equal too.
    ASSERT_GT(stored.size(), 10);
    shot(past, "fixedversion");

    // The live structure loses its first part; the version keeps it.
    db().exec(QStringLiteral("DELETE FROM Izdelie_CE_tree WHERE id_parent = %1").arg(node.Id));
    // The delete above is plain SQL and takes all the station's links to assemblies. Walking again
    // makes the window read its source anew, so equal lines mean that the version does not lean on
    // the live links.
    past->StartWalk();
    past->WaitForWalk();
    EXPECT_EQ(past->NodeLines(), stored);

    // It prints as the live structure did when it was fixed: the
    // specification in its preview, the summary statement through its
    // template.
    QStringList previews;
    TSpecification spec;
    const TSpecificationPreview previewBefore = SpecificationPreview();
    // Takes the title and runs the fill on the local specification, so its rows can be looked at
    // without a preview window.
    SetSpecificationPreview([&](const QString &title, TSpecificationFill fill, QWidget *) {
        previews.append(title);
        fill(spec);
    });
    EXPECT_TRUE(past->PrintSpecification());
    SetSpecificationPreview(previewBefore);
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews[0].startsWith("Спецификация ВТР.300.000")) << previews[0].toStdString();
    EXPECT_TRUE(previews[0].endsWith(", версия «Выпуск 1»")) << previews[0].toStdString();
    ASSERT_GT(spec.RowCount(), 1);
    QStringList headings;
    // The heading for assemblies can come only from the stored version, since the live structure
    // has no assembly directly under the station any more.
    for (const TSpecificationEntry &row : spec.Rows())
        if (row.Node.Kind == TSpecRowKind::Heading)
            headings.append(row.Node.Name);
    EXPECT_TRUE(headings.contains("Сборочные единицы")) << headings.join(", ").toStdString(); // lost since
    QTemporaryDir printed;
    const auto runDocument = HistoryDocumentRun();
    HistoryDocumentRun() = [&](TDoc &doc) { return doc.ExecutePdf(printed.filePath("ведомость.pdf")); };
    EXPECT_TRUE(past->PrintSummary());
    HistoryDocumentRun() = runDocument;
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QProcess text;
        text.start("pdftotext", {"-layout", printed.filePath("ведомость.pdf"), "-"});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString list = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(list.contains("СВОДНАЯ ВЕДОМОСТЬ")) << list.toStdString();
        EXPECT_TRUE(list.contains(QRegularExpression("Изделие ВТР.300.000.*версия «Выпуск 1»"))) << list.toStdString();
        EXPECT_TRUE(list.contains("Сборочные единицы")) << list.toStdString();
    }
    // A second version of the same name is refused with a message.
    QStringList said;
    const auto errorBox = TReportWindow::ErrorBox();
    TReportWindow::ErrorBox() = [&](QWidget *, const std::exception &error) {
        // The program's own error carries its message as a QString; other exceptions give only
        // what(), read here as UTF-8.
        said.append(dynamic_cast<const EWalkError *>(&error) ? dynamic_cast<const EWalkError &>(error).message()
                                                            : QString::fromUtf8(error.what()));
    };
    TFPastStructure::AskVersionName() = [](QWidget *) { return QStringLiteral("Выпуск 1"); };
    // The name is already taken by the version fixed above. The call must return false, report
    // once and leave the list of sources at two entries.
    EXPECT_FALSE(past->FixVersion());
    TFPastStructure::AskVersionName() = askName;
    TReportWindow::ErrorBox() = errorBox;
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains("уже есть")) << said[0].toStdString();
    EXPECT_EQ(past->Source()->count(), 2);
}

TEST_P(HistoryWindowTest, TheTreeMenuAndTheListOfListsOfferIt)
{
    EXPECT_TRUE(TreeMenuCommands().contains(TTavrelCommand::History));
    EXPECT_EQ(CommandInfo(TTavrelCommand::History).Caption, kHistoryAlias);

    OpenTavrelForm("Список списков", nullptr, nullptr, {}, m_window.get());
    auto *lists = child<TFListOfList>();
    ASSERT_NE(lists, nullptr);
    // The list is filled some time after the form opens, so the first row cannot be used at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lists->CurrentList()->topLevelItemCount() > 0; }, 5000));
    lists->CurrentList()->setCurrentItem(lists->CurrentList()->topLevelItem(0));
    // The id is read through FirstSelectedItem, so the row is selected outright and not just made
    // current.
    lists->CurrentList()->topLevelItem(0)->setSelected(true);
    const int id = lists->CurrentList()->FirstSelectedItem()->Id;
    QAction *history = nullptr;
    for (QAction *action : lists->PopupMenu->actions())
        if (action->text() == kHistoryAlias)
            history = action;
    ASSERT_NE(history, nullptr);
    history->trigger();
    TFHistory *window = shown<TFHistory>();
    ASSERT_NE(window, nullptr);
    // Kind and id must both come from the selected row, as an id alone does not tell which table
    // the item is in.
    EXPECT_EQ(window->History().Kind, TItemKind::CE);
    EXPECT_EQ(window->History().Id, id);
    EXPECT_TRUE(window->History().JournalPresent);
}

TAVREL_DB_TEST_SUITE(HistoryWindowTest);

// The notice's questions: nothing is made without a number; the answers
// come back trimmed, the signers in the order of their roles.
TEST(ChangeNoticeDialog, AsksForTheNumberReasonAndSigners)
{
    // Starts as true, so the check after the dialog fails if the lambda never got to read the
    // button.
    bool okWithoutNumber = true;
    // AskChangeNotice blocks in the dialog's own event loop. The timer is set beforehand and fires
    // inside that loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Извещение об изменении");
        const QList<QLineEdit *> boxes = dialog->findChildren<QLineEdit *>();
        // Three boxes come first, for the number, the change and the reason, then one for each
        // role. Box 3 is therefore the first signer and box 7 the fifth.
        ASSERT_EQ(boxes.size(), 3 + NoticeSignerRoles().size());
        QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        // Read before a number is typed, while OK must still be disabled.
        okWithoutNumber = ok->isEnabled();
        boxes[0]->setText(" ВТР.12-27 ");
        boxes[2]->setText("Табличка не нужна");
        boxes[3]->setText("Смирнова Е. Н.");
        boxes[7]->setText(" Орлов И. П.");
        if (const QString folder = qEnvironmentVariable("TAVREL_SHOT_DIR"); !folder.isEmpty())
            dialog->grab().save(folder + "/noticedialog.png");
        ok->click();
    });
    const std::optional<TNoticeAnswers> answers = AskChangeNotice(nullptr, "ВТР.300.000 Установка");
    EXPECT_FALSE(okWithoutNumber);
    ASSERT_TRUE(answers);
    EXPECT_EQ(answers->Number, "ВТР.12-27");
    // Box 1 was never touched, so this is the value the dialog itself puts there.
    EXPECT_EQ(answers->Change, "1");
    EXPECT_EQ(answers->Reason, "Табличка не нужна");
    // Roles left blank keep their places as empty strings, so a signer's index still tells the
    // role.
    EXPECT_EQ(answers->Signers, QStringList({"Смирнова Е. Н.", "", "", "", "Орлов И. П."}));

    // A cancelled dialog must give no answers at all, which is different from empty ones.
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    EXPECT_FALSE(AskChangeNotice(nullptr, "ВТР.300.000 Установка"));
}

} // namespace
