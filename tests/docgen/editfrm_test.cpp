// The document editor under the offscreen platform, opened through TDoc
// with the generator's windows installed: zoom, in-place editing with
// substitution, opening and saving document files, and the preview.

#include "doctemplate.h"

#include "docgen/doc.h"
#include "docgen/docfile.h"
#include "docgen/docrun.h"
#include "docgen/editfrm.h"
#include "docgen/editrules.h"
#include "docgen/genmessage.h"
#include "docgen/memofrm.h"
#include "docgen/plaxcell.h"
#include "docgen/plaxlabel.h"
#include "docgen/plaxtable.h"
#include "docgen/docwindows.h"
#include "docgen/prevfrm.h"
#include "docgen/workplace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace doctest;

namespace {

// Returns the first visible top-level widget that is a W, or null when there is none. A window
// embedded in another, such as an MDI child, is not a top-level widget and is not found here,
// which is why the MDI test looks through the area's subwindow list instead.
template<typename W> W *visibleWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<W *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

// Calls then() once the top-level window W is shown and its work is done.
// Polls, so that it works for windows opened from inside other modal loops.
template<typename W> void whenShown(std::function<void(W *)> then)
{
    // The timer belongs to the application, not to the caller's scope, so this function returns at
    // once and the polling goes on inside whatever event loop runs next. Call it before the
    // blocking call that opens the window.
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, then] {
        W *w = visibleWindow<W>();
        if (!w)
            return;
        // The editor reports that it is finished through ready(). The other window type used here,
        // the preview, counts as finished once it is not busy and has at least one page, so a
        // preview that never gets a page never triggers then().
        if constexpr (std::is_same_v<W, TEditFrm>) {
            if (!w->ready())
                return;
        } else if (w->busy() || w->pageCount() == 0) {
            return;
        }
        // The timer stops before then() runs, because then() may open dialogs or windows with
        // event loops of their own, and a live timer would call it again from inside them. The
        // pending deletion does not take effect while this handler is still running.
        timer->stop();
        timer->deleteLater();
        then(w);
    });
    timer->start();
}

// Answers the next modal message boxes in turn, pressing the given buttons,
// and records their texts.
struct BoxAnswers
{
    // One entry per box answered, in the order the boxes appeared. Tests compare the count as well
    // as the texts.
    QStringList texts;
};
// Returns at once and works from a timer, so it has to be called before the code that shows the
// box. The timer writes through a reference: answers must stay alive until the last expected box
// has been answered. The list holds one button per expected box and must not be empty.
void answerBoxes(BoxAnswers &answers, QList<QMessageBox::StandardButton> buttons = {QMessageBox::Ok})
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    // The box answered last. After its click a box can still be the active modal widget for a
    // tick, and without this check it would use up the button meant for the next one. The QPointer
    // turns null when the box is destroyed, so a new box at the same address still counts as new.
    auto last = std::make_shared<QPointer<QMessageBox>>();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &answers, buttons, last]() mutable {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == last->data())
            return;
        *last = box;
        answers.texts << box->text();
        // Takes the button for this box off the list. With {Yes, Ok} the first box gets Yes and
        // leaves Ok for the second. A box without the wanted standard button gets its first button
        // pressed, so the test goes on to its checks instead of hanging in the modal loop.
        QAbstractButton *b = box->button(buttons.takeFirst());
        if (!b)
            b = box->buttons().constFirst();
        // With no button left the timer retires before the click, since the click may lead
        // straight into code that opens another modal window.
        if (buttons.isEmpty()) {
            timer->stop();
            timer->deleteLater();
        }
        b->click();
    });
    timer->start();
}

// Types text into the next "Редактор" and presses OK; before receives the
// text it opened with.
void answerNextMemo(const QString &text, QString *before = nullptr)
{
    // As with the message boxes, this must be set up before the action that opens the memo,
    // because that action does not return until the memo is closed. If before is given, it must
    // still exist by then.
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text, before] {
        auto *memo = qobject_cast<TMemoFrm *>(QApplication::activeModalWidget());
        if (!memo)
            return;
        // Stopped first, so that one call answers one memo and a later one is left alone.
        timer->stop();
        timer->deleteLater();
        EXPECT_EQ(memo->windowTitle(), u"Редактор"_qs);
        if (before)
            *before = memo->text();
        memo->memo()->setPlainText(text);
        memo->accept();
    });
    timer->start();
}

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held. True only if the file opened and the full length was accepted.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A document of two labels and a table, on A5 landscape.
TDocumentData smallDocument()
{
    // Several tests depend on these exact contents: three components in all, a label as the first
    // of them, and the codes 11 and 2, which one test looks for in the saved bytes.
    TDocumentData d;
    d.Page.PaperSize = 11;
    d.Page.Orientation = 2;
    d.HeaderFooter.HeaderText = u"Ведомость покупных изделий"_qs;
    d.HeaderFooter.HeaderRows = 2;
    d.Components << label(1, {0, 1}, u"Ведомость покупных изделий"_qs, 40, 2);
    d.Components << label(2, {1, 1}, u"Заказ № 17, цех 4"_qs, 30, 2);
    d.Components << table(3, {2, 1},
                          {{u"Обозначение"_qs, u"Наименование"_qs, u"Кол."_qs},
                           {u"ГОСТ 7798-70"_qs, u"Болт М8х30"_qs, u"12"_qs},
                           {u"ГОСТ 5915-70"_qs, u"Гайка М8"_qs, u"12"_qs},
                           {u"ГОСТ 11371-78"_qs, u"Шайба 8"_qs, u"24"_qs}},
                          0, 10);
    return d;
}

// Gives a test its own temporary folder holding small.dcm, and a TDoc whose callbacks record what
// the host is told: the document key of a save, and a count of closed previews. The tests drive
// the editor mostly through runEditor().
class EditFrmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallDocWindows();
        ASSERT_TRUE(m_dir.isValid());
        m_docPath = m_dir.filePath(u"small.dcm"_qs);
        ASSERT_TRUE(TDocFile::write(m_docPath, smallDocument()).ok);
        // 42 is the key the save callback is expected to hand back, so tests compare m_savedKeys
        // with it.
        m_doc.setDocumentKey(42);
        m_doc.OnSaveDocum = [this](qintptr key) { m_savedKeys << key; };
        m_doc.OnClosedPrev = [this](qintptr) { ++m_closed; };
    }
    // Undoes InstallDocWindows() from SetUp(), so the installed windows do not carry over into
    // tests outside this fixture.
    void TearDown() override { SetDocWindows(nullptr); }

    // Runs the mode; inside receives the editor once its work is done and
    // must close it.
    TDocResult runEditor(TDocMode mode, const QString &file, std::function<void(TEditFrm *)> inside)
    {
        // The callback is registered first because ExecuteMode() comes back only after the editor
        // has closed. The flag proves that the callback really ran; otherwise a test whose checks
        // sit inside it could pass without having checked anything.
        bool looked = false;
        whenShown<TEditFrm>([&](TEditFrm *frm) {
            looked = true;
            inside(frm);
            // inside may already have closed the editor, for example by going on to the preview,
            // so frm is only compared here and is touched only if it is still the visible editor.
            // A failed ASSERT in inside returns from that lambda alone, so the editor is still
            // closed here and the mode can end.
            if (visibleWindow<TEditFrm>() == frm)
                frm->close();
        });
        const TDocResult r = m_doc.ExecuteMode(mode, file);
        EXPECT_TRUE(looked);
        EXPECT_EQ(visibleWindow<TEditFrm>(), nullptr);
        return r;
    }

    QTemporaryDir m_dir;
    QString m_docPath;
    TDoc m_doc;
    // Grows by one key per successful save; refused and failed saves must leave it as it is.
    QList<qintptr> m_savedKeys;
    // Counts the calls of OnClosedPrev. It stays 0 when a run ends without a preview.
    int m_closed = 0;
};

// A step is 20 either way, cut off at 20 and 100, and odd values are not rounded to a multiple
// first: 90 goes in to 100 rather than 110, 30 goes in to 50, and 30 goes out to 20 rather than
// 10.
TEST(EditRules, ZoomStepsStayWithinTheLimits)
{
    const struct
    {
        int from, in, out;
    } cases[] = {{100, 100, 80}, {90, 100, 70}, {30, 50, 20}, {20, 40, 20}, {40, 60, 20}};
    for (const auto &c : cases) {
        EXPECT_EQ(editrules::zoomIn(c.from), c.in) << c.from;
        EXPECT_EQ(editrules::zoomOut(c.from), c.out) << c.from;
    }
}

// Under the document filter the suffix is appended, not swapped, so a.txt becomes a.txt.dcm, while
// a name already ending in .dcm in either case is kept. The all-files filter changes nothing. The
// PDF rule differs: .pdf is added only to a name with no suffix at all, so a.ps stays, and the dot
// in the folder v1.2 does not count as one.
TEST(EditRules, SavedNamesGetTheSuffixTheFilterImplies)
{
    const QString docs = editrules::documentSaveFilter();
    const QString all = editrules::allFilesFilter();
    EXPECT_EQ(editrules::savePath(u"/tmp/отчет"_qs, docs), u"/tmp/отчет.dcm"_qs);
    EXPECT_EQ(editrules::savePath(u"/tmp/a.DCM"_qs, docs), u"/tmp/a.DCM"_qs);
    EXPECT_EQ(editrules::savePath(u"/tmp/a.dcm"_qs, docs), u"/tmp/a.dcm"_qs);
    EXPECT_EQ(editrules::savePath(u"/tmp/a.txt"_qs, docs), u"/tmp/a.txt.dcm"_qs);
    EXPECT_EQ(editrules::savePath(u"/tmp/a.txt"_qs, all), u"/tmp/a.txt"_qs);
    EXPECT_EQ(editrules::savePath(u"/tmp/a"_qs, all), u"/tmp/a"_qs);
    EXPECT_EQ(editrules::pdfPath(u"/tmp/отчет"_qs), u"/tmp/отчет.pdf"_qs);
    EXPECT_EQ(editrules::pdfPath(u"/tmp/v1.2/отчет"_qs), u"/tmp/v1.2/отчет.pdf"_qs);
    EXPECT_EQ(editrules::pdfPath(u"/tmp/a.pdf"_qs), u"/tmp/a.pdf"_qs);
    EXPECT_EQ(editrules::pdfPath(u"/tmp/a.PDF"_qs), u"/tmp/a.PDF"_qs);
    EXPECT_EQ(editrules::pdfPath(u"/tmp/a.ps"_qs), u"/tmp/a.ps"_qs);
    EXPECT_TRUE(editrules::documentOpenFilter().contains(u"*.dcm"_qs));
    EXPECT_TRUE(editrules::documentOpenFilter().contains(u"*.DCM"_qs));
}

// An empty string means the target may be written. A path that does not exist yet passes, as does
// an existing regular file; a folder, a device such as /dev/null and an empty path each give an
// error text.
TEST(EditRules, OnlyRegularFilesAreWritten)
{
    QTemporaryDir dir;
    EXPECT_TRUE(editrules::saveTargetError(dir.filePath(u"new.dcm"_qs)).isEmpty());
    ASSERT_TRUE(writeBytes(dir.filePath(u"old.dcm"_qs), "x"));
    EXPECT_TRUE(editrules::saveTargetError(dir.filePath(u"old.dcm"_qs)).isEmpty());
    EXPECT_FALSE(editrules::saveTargetError(dir.path()).isEmpty());
    EXPECT_FALSE(editrules::saveTargetError(u"/dev/null"_qs).isEmpty());
    EXPECT_FALSE(editrules::saveTargetError(QString()).isEmpty());
}

TEST(EditRules, PlainClickSelectsOneCtrlClickTogglesAndDragMovesTheSelection)
{
    TWorkPlace sheet;
    sheet.setPageMode(false);
    sheet.setNetHeight(100);
    TPlaxLabel *a = sheet.addLabel();
    TPlaxLabel *b = sheet.addLabel();
    TPlaxLabel *c = sheet.addLabel();
    int top = 0;
    // Stacks the labels in one column at rows 0, 4 and 8, two rows high, so a gap of two rows
    // keeps a click on one from hitting another. They are unlocked because a locked component can
    // be neither selected nor moved, as the end of this test shows.
    for (TPlaxLabel *l : {a, b, c}) {
        l->Locked = false;
        l->GridLeft = 2;
        l->GridTop = top;
        l->GridWidth = 10;
        l->GridHeight = 2;
        l->layout();
        top += 4;
    }
    sheet.layout();
    // Worked out anew on each call, so the clicks follow the labels after a drag has moved them.
    const auto at = [&](TPlaxLabel *l) { return sheet.pageToScreen(l->pixelRect()).center(); };

    sheet.mousePress(at(a), Qt::LeftButton);
    sheet.mouseRelease(at(a), Qt::LeftButton);
    sheet.mousePress(at(b), Qt::LeftButton, Qt::ControlModifier);
    sheet.mouseRelease(at(b), Qt::LeftButton);
    EXPECT_EQ(sheet.selection(), (QList<TPlaxComponent *>{a, b}));
    sheet.mousePress(at(c), Qt::LeftButton, Qt::ControlModifier);
    sheet.mouseRelease(at(c), Qt::LeftButton);
    sheet.mousePress(at(b), Qt::LeftButton, Qt::ControlModifier); // takes b out again
    sheet.mouseRelease(at(b), Qt::LeftButton);
    EXPECT_EQ(sheet.selection(), (QList<TPlaxComponent *>{a, c}));
    EXPECT_TRUE(a->Selected);
    EXPECT_FALSE(b->Selected);

    // A plain press on c keeps the selection; dragging it three cells
    // right and two down moves a as well.
    const auto dragTo = [&](TPlaxLabel *l, double cols, double rows) {
        // The distance is added in page pixels and only then turned into screen coordinates, so it
        // is measured in grid cells whatever the mapping to the screen does.
        const QPoint centre = l->pixelRect().center();
        const QPoint page(centre.x() + int(cols * sheet.stepX()), centre.y() + int(rows * sheet.stepY()));
        return sheet.pageToScreen(QRect(page, QSize(1, 1))).topLeft();
    };
    // The extra half cell keeps the target well clear of a cell border, so pixel rounding cannot
    // change the outcome. 3.5 columns and 2.5 rows count as 3 and 2: c goes from (2, 8) to (5, 10)
    // and a from (2, 0) to (5, 2), while the unselected b stays.
    const QPoint to = dragTo(c, 3.5, 2.5);
    sheet.mousePress(at(c), Qt::LeftButton);
    // Checked between press and release on purpose: a press on a component that is already
    // selected must not narrow the selection yet, or a group could not be dragged by one of its
    // members.
    EXPECT_EQ(sheet.selection(), (QList<TPlaxComponent *>{a, c}));
    sheet.mouseMove(to, Qt::LeftButton);
    sheet.mouseRelease(to, Qt::LeftButton);
    EXPECT_EQ(c->GridLeft, 5);
    EXPECT_EQ(c->GridTop, 10);
    EXPECT_EQ(a->GridLeft, 5);
    EXPECT_EQ(a->GridTop, 2);
    EXPECT_EQ(b->GridLeft, 2);
    EXPECT_EQ(b->GridTop, 4);
    EXPECT_EQ(sheet.selection(), (QList<TPlaxComponent *>{a, c})) << "a drag keeps the selection";

    // A plain click without a move selects the clicked one only.
    sheet.mousePress(at(a), Qt::LeftButton);
    sheet.mouseRelease(at(a), Qt::LeftButton);
    EXPECT_EQ(sheet.selection(), (QList<TPlaxComponent *>{a}));
    EXPECT_FALSE(c->Selected);
    // The group stops at the left edge.
    const QPoint left = dragTo(a, -9.5, 0.2);
    sheet.mousePress(at(a), Qt::LeftButton);
    sheet.mouseMove(left, Qt::LeftButton);
    sheet.mouseRelease(left, Qt::LeftButton);
    EXPECT_EQ(a->GridLeft, 0);
    // Locked components (all the generator builds) neither select nor move.
    b->Locked = true;
    // Unlocked, b would have moved from row 4 to row 7. The press does not clear the selection
    // either, so a is still selected afterwards.
    const QPoint down = dragTo(b, 0.2, 3.5);
    sheet.mousePress(at(b), Qt::LeftButton);
    sheet.mouseMove(down, Qt::LeftButton);
    sheet.mouseRelease(down, Qt::LeftButton);
    EXPECT_EQ(b->GridTop, 4);
    EXPECT_EQ(sheet.selection(), (QList<TPlaxComponent *>{a}));
}

TEST_F(EditFrmTest, ZoomStaysBetweenTwentyAndHundred)
{
    // With an empty file name the editor comes up with an empty sheet, at zoom 100 and with a net
    // of at least 90 rows.
    runEditor(TDocMode::ExecuteEdit, QString(), [](TEditFrm *frm) {
        EXPECT_EQ(frm->windowTitle(), u"Редактор документа"_qs);
        EXPECT_EQ(frm->zoom(), 100);
        frm->zoomIn();
        EXPECT_EQ(frm->zoom(), 100);
        // Four steps down from 100: 80, 60, 40, 20. The fifth, after the loop, has to change
        // nothing.
        for (int i = 0; i < 4; ++i)
            frm->zoomOut();
        EXPECT_EQ(frm->zoom(), 20);
        frm->zoomOut();
        EXPECT_EQ(frm->zoom(), 20);
        EXPECT_EQ(frm->sheet()->scale(), 20);
        frm->zoomIn();
        EXPECT_EQ(frm->sheet()->scale(), 40);
        EXPECT_TRUE(frm->sheet()->outScaleNet());
        EXPECT_TRUE(frm->sheet()->components().isEmpty());
        EXPECT_GE(frm->sheet()->netHeight(), 90);
    });
}

TEST_F(EditFrmTest, AnInPlaceEditEvaluatesARowCountExpression)
{
    TTemplateData t;
    t.Queries << query(u"Q"_qs, 0, QString(), {out(u"Номер"_qs, QString(), vtInteger)});
    // The label takes no part in the query; it is there to be edited. The table has a heading row
    // and one row with a query field, which the build repeats for the values returned.
    t.Page.Components << label(1, {0, 0}, u"Список номеров"_qs, 20, 2);
    t.Page.Components << table(2, {1, 1}, {{u"Номер"_qs}, {u"{Q.Номер}"_qs}}, 2, 8);
    const QString tpl = m_dir.filePath(u"t.tpl"_qs);
    ASSERT_TRUE(writeTemplate(tpl, t));
    m_doc.setTemplateName(tpl);
    // Stands in for the host's database: it fills the query's only output with three values. That
    // gives the four table rows checked below, one heading and three data rows, and the 3 that the
    // row count expression must produce.
    m_doc.OnExecuteQuery = [](const QString &, TVarList &vars) {
        vars[0].Values = QStringList{u"1"_qs, u"2"_qs, u"3"_qs};
    };
    runEditor(TDocMode::ExecuteEdit, QString(), [](TEditFrm *frm) {
        // The template built into the shown editor, as "Execute" does
        // before it hands the sheet to the preview.
        ASSERT_TRUE(frm->run()->buildFromTemplate());
        TWorkPlace *sheet = frm->sheet();
        ASSERT_EQ(sheet->labels().size(), 1);
        ASSERT_EQ(sheet->tables().size(), 1);
        TPlaxLabel *l = sheet->labels().at(0);
        TPlaxTable *tab = sheet->tables().at(0);
        ASSERT_EQ(tab->rowCount(), 4);

        // A double-click on the label opens "Редактор" on its text.
        QString before;
        // The answer is queued before the double-click, which does not return until the memo has
        // closed. The typed expression is evaluated when the text is taken over, so the label
        // holds the result and not the braces, and it stays locked although it was edited.
        answerNextMemo(u"Всего: {Количество_строк(Q)}"_qs, &before);
        sheet->mouseDoubleClick(sheet->pageToScreen(l->pixelRect()).center());
        EXPECT_EQ(before, u"Список номеров"_qs);
        EXPECT_EQ(l->str(), u"Всего: 3"_qs);
        EXPECT_TRUE(l->Locked);

        // On a table, the cell under the mouse.
        const QRect cellRect(tab->pixelRect().topLeft() +
                                 QPoint(tab->colPixWidth(0) / 2, tab->rowTop(2) + tab->rowHeight(2) / 2),
                             QSize(1, 1));
        answerNextMemo(u"{Количество_строк(Q)} шт."_qs, &before);
        sheet->mouseDoubleClick(sheet->pageToScreen(cellRect).center());
        EXPECT_EQ(before, u"2"_qs);
        EXPECT_EQ(tab->cell(0, 2)->Text, u"3 шт."_qs);
        EXPECT_EQ(tab->cell(0, 1)->Text, u"1"_qs);
        EXPECT_TRUE(tab->Locked);

        // Cancel leaves the text.
        auto *cancel = new QTimer(qApp);
        cancel->setInterval(10);
        QObject::connect(cancel, &QTimer::timeout, cancel, [cancel] {
            if (auto *memo = qobject_cast<TMemoFrm *>(QApplication::activeModalWidget())) {
                cancel->stop();
                cancel->deleteLater();
                memo->memo()->setPlainText(u"другое"_qs);
                memo->reject();
            }
        });
        cancel->start();
        EXPECT_FALSE(frm->editText(l));
        EXPECT_EQ(l->str(), u"Всего: 3"_qs);
    });
}

TEST_F(EditFrmTest, ATemplateOpenedAsADocumentIsRefusedAndTheSheetStaysEmpty)
{
    TTemplateData t;
    t.Page.Components << label(1, {0, 0}, u"Шаблон"_qs);
    const QString tpl = m_dir.filePath(u"t.tpl"_qs);
    ASSERT_TRUE(writeTemplate(tpl, t));

    // Lives outside the callback because the refusal appears while the mode is still opening the
    // file, before inside gets the editor.
    BoxAnswers box;
    answerBoxes(box);
    runEditor(TDocMode::ExecuteOpen, tpl, [&](TEditFrm *frm) {
        EXPECT_EQ(box.texts, QStringList{tpl + u" is not KVO Document File!"_qs});
        EXPECT_TRUE(frm->sheet()->components().isEmpty());

        // "Загрузить" of a document, then of the template: empty again.
        ASSERT_TRUE(frm->openDocument(m_docPath));
        // Loads something first, so that the empty sheet after the failed open proves it was
        // cleared and not just never filled.
        EXPECT_EQ(frm->sheet()->components().size(), 3);
        BoxAnswers again;
        answerBoxes(again);
        EXPECT_FALSE(frm->openDocument(tpl));
        EXPECT_EQ(again.texts.value(0), tpl + u" is not KVO Document File!"_qs);
        EXPECT_TRUE(frm->sheet()->components().isEmpty());
        // The header text has to go along with the components; the document loaded before had one.
        EXPECT_TRUE(frm->sheet()->headerStr().isEmpty());
    });
}

TEST_F(EditFrmTest, ASavedDocumentReopensByteExactWithItsPaperAndTellsTheHost)
{
    const QString first = m_dir.filePath(u"first.dcm"_qs);
    const QString second = m_dir.filePath(u"second.dcm"_qs);
    runEditor(TDocMode::ExecuteOpen, m_docPath, [&](TEditFrm *frm) {
        ASSERT_EQ(frm->sheet()->components().size(), 3);
        EXPECT_EQ(frm->sheet()->PaperSize, 11);
        EXPECT_EQ(frm->sheet()->Orientation, 2);
        // first does not exist yet, so no replace question comes up and no answer is queued. A
        // save to an existing file would block on that question.
        ASSERT_TRUE(frm->saveDocument(first));
        EXPECT_EQ(m_savedKeys, QList<qintptr>{42});
        // Written through the page model, the document reopens and saves
        // to the same bytes, paper codes included.
        ASSERT_TRUE(frm->openDocument(first));
        EXPECT_EQ(frm->sheet()->PaperSize, 11);
        ASSERT_TRUE(frm->saveDocument(second));
        EXPECT_EQ(bytesOf(second), bytesOf(first));
        // The 11 and 2 of smallDocument(), written on lines of their own with CRLF ends.
        EXPECT_TRUE(bytesOf(first).contains("@#^list:\r\n11\r\n2\r\n"));

        // The shipped document, as it stands.
        const QString shipped = m_dir.filePath(u"sample.dcm"_qs);
        ASSERT_TRUE(frm->openDocument(QStringLiteral(DOCGEN_TEST_DATA "/sample.dcm")));
        ASSERT_TRUE(frm->saveDocument(shipped));
        EXPECT_EQ(bytesOf(shipped), bytesOf(QStringLiteral(DOCGEN_TEST_DATA "/sample.dcm")));

        // The replace question: No keeps the file, Yes writes it.
        ASSERT_TRUE(writeBytes(second, "old contents"));
        BoxAnswers no;
        answerBoxes(no, {QMessageBox::No});
        EXPECT_FALSE(frm->saveDocument(second));
        EXPECT_EQ(no.texts.value(0), u"Файл \"%1\" уже существует, заменить его?"_qs.arg(second));
        EXPECT_EQ(bytesOf(second), QByteArray("old contents"));
        BoxAnswers yes;
        answerBoxes(yes, {QMessageBox::Yes});
        EXPECT_TRUE(frm->saveDocument(second));
        // The sheet by now holds the shipped sample, opened last, so the file must equal that copy
        // and not the document saved to second earlier.
        EXPECT_EQ(bytesOf(second), bytesOf(shipped));
        // Four saves went through: first, second, shipped, and second again after Yes. The one
        // refused with No does not count.
        EXPECT_EQ(m_savedKeys.size(), 4);
    });
}

TEST_F(EditFrmTest, AFailedSaveLeavesTheOldFile)
{
    const QString target = m_dir.filePath(u"target.dcm"_qs);
    ASSERT_TRUE(writeBytes(target, "old contents"));
    runEditor(TDocMode::ExecuteOpen, m_docPath, [&](TEditFrm *frm) {
        // A text line the file format cannot hold.
        answerNextMemo(u"до\n@#^end_str\nпосле"_qs);
        ASSERT_TRUE(frm->editText(frm->sheet()->labels().at(0)));
        BoxAnswers boxes;
        // Two boxes in a row: the replace question, then the error. The user has already agreed to
        // replace the file by the time the write is refused, so the old contents must survive even
        // after a Yes.
        answerBoxes(boxes, {QMessageBox::Yes, QMessageBox::Ok});
        EXPECT_FALSE(frm->saveDocument(target));
        ASSERT_EQ(boxes.texts.size(), 2);
        EXPECT_EQ(boxes.texts[0], u"Файл \"%1\" уже существует, заменить его?"_qs.arg(target));
        EXPECT_EQ(boxes.texts[1], u"A text line \"@#^end_str\" cannot be stored!"_qs);
        EXPECT_EQ(bytesOf(target), QByteArray("old contents"));

        // Only regular files are written.
        BoxAnswers notFile;
        answerBoxes(notFile);
        EXPECT_FALSE(frm->saveDocument(m_dir.path()));
        EXPECT_TRUE(notFile.texts.value(0).contains(u"не является обычным файлом"_qs)) << notFile.texts.join(u"|"_qs).toStdString();
        EXPECT_TRUE(QFileInfo(m_dir.path()).isDir());
        EXPECT_TRUE(m_savedKeys.isEmpty());
    });
}

TEST_F(EditFrmTest, PaginatingTheEditorsDocumentOpensThePreview)
{
    bool previewed = false;
    // Registered before the editor opens, as the preview appears while runEditor() is still
    // waiting. Closing it from here lets the run end.
    whenShown<TPrevFrm>([&](TPrevFrm *p) {
        previewed = true;
        EXPECT_EQ(p->pageCount(), 1);
        p->close();
    });
    runEditor(TDocMode::ExecuteOpen, m_docPath, [&](TEditFrm *frm) {
        // With this variable set to a folder, the test also stores pictures of the editor, its
        // progress panel and the memo there. Unset or empty, the block is skipped and the checks
        // are the same.
        const QString shots = qEnvironmentVariable("TAVREL_SHOTS");
        if (!shots.isEmpty()) {
            frm->resize(1100, 760);
            QApplication::processEvents();
            frm->grab().save(shots + u"/editor.png"_qs);
            frm->progressShow(u"идет вставка выборки в таблицу..."_qs, 10);
            frm->progressStep(4);
            frm->grab().save(shots + u"/editor-progress.png"_qs);
            frm->progressHide();
            TMemoFrm memo(frm);
            memo.setText(u"Ведомость покупных изделий\r\nстрок: {Количество_строк(Q)}"_qs);
            memo.show();
            QApplication::processEvents();
            memo.grab().save(shots + u"/memo.png"_qs);
        }
        frm->openPreview();
    });
    EXPECT_TRUE(previewed);
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(visibleWindow<TPrevFrm>(), nullptr);
}

TEST_F(EditFrmTest, TheEditorBuildsAndHandsOverInTheTemplateModes)
{
    TTemplateData t;
    t.Page.Components << label(1, {0, 0}, u"Из шаблона"_qs);
    const QString tpl = m_dir.filePath(u"t.tpl"_qs);
    ASSERT_TRUE(writeTemplate(tpl, t));
    m_doc.setTemplateName(tpl);

    // "Execute" through the editor: the preview follows with the pages.
    int pages = 0;
    whenShown<TPrevFrm>([&](TPrevFrm *p) {
        pages = p->pageCount();
        p->close();
    });
    // A separate copy, so the DocumentFile set further down is seen by the run built from it
    // without changing the settings held by m_doc. Here the editor is opened directly, with a
    // TDocRun made for the one call and handed over to it.
    TDocSettings s = m_doc.settings();
    const TDocResult r = OpenDocEditor(std::make_unique<TDocRun>(s, &m_doc), TDocMode::Execute);
    EXPECT_TRUE(r) << r.message.toStdString();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(m_closed, 1);

    // "ExecuteSave": built, written, closed.
    s.DocumentFile = m_dir.filePath(u"saved.dcm"_qs);
    const TDocResult saved = OpenDocEditor(std::make_unique<TDocRun>(s, &m_doc), TDocMode::ExecuteSave);
    EXPECT_TRUE(saved) << saved.message.toStdString();
    TDocumentData d;
    ASSERT_TRUE(TDocFile::read(s.DocumentFile, d).ok);
    EXPECT_EQ(d.Components.size(), 1);
    // A single key, so the Execute run above told the host of no save; only ExecuteSave did.
    EXPECT_EQ(m_savedKeys, QList<qintptr>{42});
    EXPECT_EQ(visibleWindow<TEditFrm>(), nullptr);
}

// Drives the next file dialog: checks it, picks the file name and the
// filter, and accepts.
void answerFileDialog(const QString &title, const QString &file, const QString &filter, QStringList *filters,
                      QStringList *listed = nullptr)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    // Captures the pointers by value, so the lists they point to must outlive the dialog. The call
    // comes before the one that opens the dialog, as with the other helpers.
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Has to come before the waiting below: qWait() runs the event loop, and a live timer
        // would start on the same dialog again.
        timer->stop();
        timer->deleteLater();
        EXPECT_EQ(dialog->windowTitle(), title);
        *filters = dialog->nameFilters();
        dialog->selectNameFilter(filter);
        if (listed) {
            // The names the dialog's list shows in the file's folder.
            dialog->setDirectory(QFileInfo(file).absolutePath());
            auto *view = dialog->findChild<QListView *>(u"listView"_qs);
            // The dialog's file model fills in the background, so the list is polled until it has
            // rows, for at most 300 waits of 10 ms, about three seconds. If nothing turns up,
            // listed stays empty and the caller's comparison fails.
            for (int i = 0; view && i < 300; ++i) {
                const QModelIndex root = view->rootIndex();
                if (view->model()->rowCount(root) > 0) {
                    for (int r = 0; r < view->model()->rowCount(root); ++r)
                        *listed << view->model()->index(r, 0, root).data().toString();
                    break;
                }
                QTest::qWait(10);
            }
        }
        // The name is also put into the edit field by hand, without its folder, so that a file
        // that does not exist yet is taken as typed when saving.
        dialog->selectFile(file);
        if (auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_qs))
            edit->setText(QFileInfo(file).fileName());
        // QFileDialog declares accept() protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    timer->start();
}

TEST_F(EditFrmTest, TheFileDialogsShowUpperCaseDocumentsAndSaveWithTheSuffix)
{
    const QString upper = m_dir.filePath(u"ВЕДОМОСТЬ.DCM"_qs);
    ASSERT_TRUE(QFile::copy(m_docPath, upper));
    runEditor(TDocMode::ExecuteEdit, QString(), [&](TEditFrm *frm) {
        QStringList filters;
        QStringList listed;
        // A file that the document filter has to hide: the list below must hold the two documents,
        // with either case of the suffix, and not this one.
        ASSERT_TRUE(writeBytes(m_dir.filePath(u"прочее.txt"_qs), "x"));
        answerFileDialog(u"Открыть документ..."_qs, upper, editrules::documentOpenFilter(), &filters, &listed);
        frm->openDocumentAs();
        listed.sort();
        EXPECT_EQ(listed, (QStringList{u"small.dcm"_qs, u"ВЕДОМОСТЬ.DCM"_qs}));
        EXPECT_EQ(filters, (QStringList{u"Документы - отчеты (*.dcm *.DCM)"_qs, u"Все файлы (*)"_qs}));
        EXPECT_EQ(frm->documentPath(), upper);
        EXPECT_EQ(frm->sheet()->components().size(), 3);

        // The typed name has no suffix, so the document filter must add .dcm; both the path the
        // editor keeps and the file on disk are checked, and no file may appear under the bare
        // name.
        answerFileDialog(u"Сохранить документ как..."_qs, m_dir.filePath(u"отчет"_qs),
                         editrules::documentSaveFilter(), &filters);
        frm->saveDocumentAs();
        EXPECT_EQ(frm->documentPath(), m_dir.filePath(u"отчет.dcm"_qs));
        EXPECT_TRUE(QFileInfo(m_dir.filePath(u"отчет.dcm"_qs)).isFile());
        EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(u"отчет"_qs)));

        answerFileDialog(u"Сохранить документ как..."_qs, m_dir.filePath(u"как есть"_qs),
                         editrules::allFilesFilter(), &filters);
        frm->saveDocumentAs();
        EXPECT_TRUE(QFileInfo(m_dir.filePath(u"как есть"_qs)).isFile());
        EXPECT_EQ(m_savedKeys.size(), 2);
    });
}

TEST_F(EditFrmTest, AStopDuringTheBuildClosesTheEditorWithoutAPreview)
{
    TTemplateData t;
    t.Queries << query(u"Q"_qs, 0, QString(), {out(u"Номер"_qs, QString(), vtInteger)});
    t.Page.Components << table(1, {0, 1}, {{u"Номер"_qs}, {u"{Q.Номер}"_qs}}, 2, 8);
    const QString tpl = m_dir.filePath(u"t.tpl"_qs);
    ASSERT_TRUE(writeTemplate(tpl, t));
    m_doc.setTemplateName(tpl);
    bool asked = false;
    // Called in the middle of the build, the one moment when the editor can be seen at work. The
    // stop is sent before the values are filled in, so the query still returns its 50 rows and the
    // run has to notice the flag afterwards.
    m_doc.OnExecuteQuery = [&](const QString &, TVarList &vars) {
        TEditFrm *frm = visibleWindow<TEditFrm>();
        ASSERT_NE(frm, nullptr);
        EXPECT_TRUE(frm->busy());
        asked = true;
        sendGenMessage(frm, GM_STOP); // only sets the stop flag while the work runs
        EXPECT_TRUE(frm->isVisible());
        for (int i = 1; i <= 50; ++i)
            vars[0].Values << QString::number(i);
    };
    const TDocResult r = OpenDocEditor(std::make_unique<TDocRun>(m_doc.settings(), &m_doc), TDocMode::Execute);
    EXPECT_TRUE(asked);
    EXPECT_EQ(r.state, TDocResult::Stopped);
    EXPECT_EQ(visibleWindow<TEditFrm>(), nullptr);
    EXPECT_EQ(visibleWindow<TPrevFrm>(), nullptr);
    // No preview was opened, so none may be reported as closed.
    EXPECT_EQ(m_closed, 0);
}

// Every mode that starts with the template builds in the editor, under its
// "Пожалуйста ждите" panel; a build that fails leaves the editor open and
// empty with the message.
TEST_F(EditFrmTest, EveryTemplateModeBuildsInTheEditorAndAFailedBuildLeavesItEmpty)
{
    TTemplateData t;
    t.Queries << query(u"Q"_qs, 0, QString(), {out(u"Номер"_qs, QString(), vtInteger)});
    t.Page.Components << table(1, {0, 1}, {{u"Номер"_qs}, {u"{Q.Номер}"_qs}}, 2, 8);
    const QString tpl = m_dir.filePath(u"t.tpl"_qs);
    ASSERT_TRUE(writeTemplate(tpl, t));
    const QString dcm = m_dir.filePath(u"out.dcm"_qs);
    // The template name is set again on each pass, because the second half of a pass points it at
    // a file that does not exist.
    for (const TDocMode mode : {TDocMode::Execute, TDocMode::Print, TDocMode::ExecuteSave,
                                TDocMode::ExecuteSaveNPrint}) {
        SCOPED_TRACE(DocModeName(mode).toStdString());
        m_doc.setTemplateName(tpl);
        bool inEditor = false;
        m_doc.OnExecuteQuery = [&](const QString &, TVarList &vars) {
            TEditFrm *frm = visibleWindow<TEditFrm>();
            if (!frm) {
                // Without an editor the failure is recorded and a preview, if there is one, is
                // told to stop, so that the mode does not run on to its end.
                ADD_FAILURE() << "the build runs without the editor";
                if (TPrevFrm *preview = visibleWindow<TPrevFrm>())
                    sendGenMessage(preview, GM_STOP);
                return;
            }
            EXPECT_EQ(visibleWindow<TPrevFrm>(), nullptr);
            EXPECT_TRUE(frm->busy());
            // The panel is recognised by its label, which must be visible and not merely exist
            // among the editor's children.
            bool waiting = false;
            for (QLabel *l : frm->findChildren<QLabel *>())
                waiting = waiting || (l->text() == u"Пожалуйста ждите"_qs && l->isVisible());
            EXPECT_TRUE(waiting);
            if (const QString shots = qEnvironmentVariable("TAVREL_SHOTS"); !shots.isEmpty())
                frm->grab().save(shots + u"/editor-building-"_qs + DocModeName(mode) + u".png"_qs);
            inEditor = true;
            vars[0].Values << u"1"_qs;
            sendGenMessage(frm, GM_STOP); // ends the run here: nothing is printed
        };
        // Called directly and not through runEditor(), which expects a finished editor to look at;
        // a stopped one closes by itself. The stop comes before the saving step, so the modes that
        // write a file must leave none behind.
        EXPECT_EQ(m_doc.ExecuteMode(mode, dcm).state, TDocResult::Stopped);
        EXPECT_TRUE(inEditor);
        EXPECT_FALSE(QFile::exists(dcm));

        // The callback refers to variables of this pass, and the failing build below is to run
        // without it.
        m_doc.OnExecuteQuery = nullptr;
        const QString missing = m_dir.filePath(u"нет.tpl"_qs);
        m_doc.setTemplateName(missing);
        BoxAnswers answers;
        // Queued before the run, since the message about the template comes up during the build.
        // Only after it is answered does the editor become ready for the callback to inspect.
        answerBoxes(answers);
        const TDocResult r = runEditor(mode, dcm, [&](TEditFrm *frm) {
            EXPECT_TRUE(frm->isVisible());
            EXPECT_TRUE(frm->sheet()->components().isEmpty());
            EXPECT_EQ(visibleWindow<TPrevFrm>(), nullptr);
        });
        EXPECT_EQ(r.state, TDocResult::Failed);
        EXPECT_EQ(answers.texts, QStringList{missing + u" cannot be read!"_qs});
    }
    EXPECT_EQ(m_closed, 0);
    EXPECT_TRUE(m_savedKeys.isEmpty());
}

TEST_F(EditFrmTest, AsMdiChildrenTheEditorAndThenThePreviewOpenInTheMainWindow)
{
    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(1200, 900);
    main.show();
    m_doc.setMdiType(true);
    m_doc.setMainWindow(&main);
    // As an MDI child the editor does not block: the call returns while it is still open, so this
    // test waits with loops of its own instead of runEditor().
    const TDocResult r = m_doc.ExecuteMode(TDocMode::ExecuteOpen, m_docPath);
    EXPECT_TRUE(r);
    ASSERT_EQ(area->subWindowList().size(), 1);
    auto *frm = qobject_cast<TEditFrm *>(area->subWindowList().at(0)->widget());
    ASSERT_NE(frm, nullptr);
    for (int i = 0; i < 200 && !frm->ready(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(frm->ready());
    EXPECT_EQ(frm->sheet()->components().size(), 3);
    // Turns null once the editor is deleted, so it can be tested safely after the hand-over, when
    // frm may no longer be used.
    const QPointer<TEditFrm> editor(frm);
    frm->openPreview();
    // Waits for both: the editor gone and exactly one child left. For a moment the area may hold
    // the two windows together or neither. The limit is 200 waits of 10 ms, about two seconds,
    // after which the checks report what is missing.
    for (int i = 0; i < 200 && (editor || area->subWindowList().size() != 1); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(editor.isNull()) << "the editor closes once the preview has the document";
    ASSERT_EQ(area->subWindowList().size(), 1);
    auto *preview = qobject_cast<TPrevFrm *>(area->subWindowList().at(0)->widget());
    ASSERT_NE(preview, nullptr);
    for (int i = 0; i < 200 && (preview->busy() || preview->pageCount() == 0); ++i)
        QTest::qWait(10);
    EXPECT_EQ(preview->pageCount(), 1);
    preview->close();
    // The child window goes away through the event loop and not within close(), so the area is
    // given up to a second to empty.
    for (int i = 0; i < 100 && !area->subWindowList().isEmpty(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_EQ(m_closed, 1);
}

} // namespace

int main(int argc, char **argv)
{
    // Must happen before the QApplication is constructed, because that is when Qt picks its
    // platform. A value already set is respected, so the tests can also be run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // One application object serves the whole run; the timers of the helpers above are parented to
    // it.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
