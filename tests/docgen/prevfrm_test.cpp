// The preview window under the offscreen platform: a run through TDoc with
// the generator's windows installed, paging and zoom, PDF output, and a
// close request while the document is being built.

#include "doctemplate.h"

#include "docgen/doc.h"
#include "docgen/docrun.h"
#include "docgen/docwindows.h"
#include "docgen/prevfrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// Only a visible window counts, so a null result means closed, even if the hidden object has not
// been deleted yet.
TPrevFrm *openPreview()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TPrevFrm *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

// Calls then() from a polling timer once check() holds for the visible
// preview (the editor builds the document first, in its own modal loop).
void whenPreview(std::function<bool(TPrevFrm *)> check, std::function<void(TPrevFrm *)> then)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, check, then] {
        TPrevFrm *p = openPreview();
        if (!p || !check(p))
            return;
        timer->stop();
        timer->deleteLater();
        then(p);
    });
    timer->start();
}

// Presses Yes on the next question.
void answerYes()
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        box->button(QMessageBox::Yes)->click();
    });
    timer->start();
}

class PrevFrmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The installed windows are shared beyond this fixture, so TearDown takes them out again
        // and each test starts by installing them.
        InstallDocWindows();
        ASSERT_TRUE(m_dir.isValid());
        TTemplateData t;
        t.Queries << query(u"Q"_qs, 0, QString(), {out(u"Номер"_qs, QString(), vtInteger)});
        t.Page.HeaderFooter.FooterText = u"Страница {Нумерация_страниц(1,1)} из {Количество_страниц()}"_qs;
        t.Page.HeaderFooter.FooterRows = 1;
        t.Page.Components << label(1, {0, 0}, u"Список номеров"_qs, 20, 2);
        TTableData tab = table(2, {1, 1}, {{u"Номер"_qs}, {u"{Q.Номер}"_qs}}, 2, 8);
        tab.RepeatHeader = true;
        t.Page.Components << tab;
        const QString path = m_dir.filePath(u"t.tpl"_qs);
        ASSERT_TRUE(writeTemplate(path, t));
        m_doc.setTemplateName(path);
        // The query runs in the middle of Execute(), which makes this the place to act during a
        // build. m_duringBuild and m_rows are read at that moment, so tests set them after SetUp
        // and before Execute().
        m_doc.OnExecuteQuery = [this](const QString &, TVarList &vars) {
            if (m_duringBuild)
                m_duringBuild();
            for (int i = 1; i <= m_rows; ++i)
                vars[0].Values << QString::number(i);
        };
        m_doc.OnClosedPrev = [this](qintptr) { ++m_closed; };
    }
    void TearDown() override { SetDocWindows(nullptr); }

    QTemporaryDir m_dir;
    TDoc m_doc;
    int m_rows = 150;
    int m_closed = 0;
    std::function<void()> m_duringBuild;
};

TEST_F(PrevFrmTest, ExecuteShowsThePagesModallyAndReturnsWhenClosed)
{
    bool looked = false;
    whenPreview([](TPrevFrm *p) { return !p->busy() && p->pageCount() > 0; }, [&](TPrevFrm *p) {
        looked = true;
        EXPECT_EQ(p->windowTitle(), u"Предварительный просмотр"_qs);
        EXPECT_GT(p->pageCount(), 1);
        EXPECT_EQ(p->currentPage(), 1);
        EXPECT_NE(p->findChild<QLabel *>(), nullptr);
        const QString shots = qEnvironmentVariable("TAVREL_SHOTS");
        if (!shots.isEmpty()) {
            p->resize(1000, 900);
            p->grab().save(shots + u"/preview-100.png"_qs);
        }
        p->showPage(p->pageCount());
        EXPECT_EQ(p->currentPage(), p->pageCount());
        if (!shots.isEmpty())
            p->grab().save(shots + u"/preview-last.png"_qs);
        p->showPage(p->pageCount() + 5); // out of range: back to the first page
        EXPECT_EQ(p->currentPage(), 1);
        p->zoomIn();
        EXPECT_EQ(p->scalePercent(), 100);
        for (int i = 0; i < 6; ++i)
            p->zoomOut();
        EXPECT_EQ(p->scalePercent(), 20);
        p->zoomIn();
        if (!shots.isEmpty())
            p->grab().save(shots + u"/preview-40.png"_qs);
        const QString pdf = m_dir.filePath(u"p.pdf"_qs);
        EXPECT_TRUE(p->writePdf(pdf));
        EXPECT_TRUE(QFile::exists(pdf));
        p->close();
    });
    const TDocResult r = m_doc.Execute();
    EXPECT_TRUE(r) << r.message.toStdString();
    EXPECT_TRUE(looked);
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(openPreview(), nullptr);
}

TEST_F(PrevFrmTest, ACloseRequestDuringPaginationStopsItAndClosesAfterwards)
{
    // The editor asks before it inserts the large selection; then, while the
    // preview cuts the pages, a close request must not free the window: it
    // stops the work between two rows, and the window closes afterwards.
    // The preview breathes after every 50 ms of cutting: a build that a fast
    // machine cuts between two breaths is closed as usual, and the test goes
    // again with twice the rows.
    bool closed = false;
    int runs = 0;
    TDocResult r;
    for (m_rows = 20000; !closed && m_rows <= 640000; m_rows *= 2) {
        ++runs;
        answerYes();
        whenPreview([](TPrevFrm *p) { return p->busy() || p->pageCount() > 0; }, [&](TPrevFrm *p) {
            closed = p->busy();
            p->close(); // while busy it only sets the stop flag
            if (closed) {
                EXPECT_TRUE(p->isVisible());
            }
        });
        r = m_doc.Execute();
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(r.state, TDocResult::Stopped);
    EXPECT_EQ(m_closed, runs);
    EXPECT_EQ(openPreview(), nullptr);
}

// The same as a child window of the main window's area: the editor builds
// the document and hands it to the preview, and while the preview cuts the
// pages, a close from its frame (its close button) only stops the work; the
// window stays while its code runs, and frame and window go afterwards.
TEST_F(PrevFrmTest, AsAChildWindowACloseDuringTheBuildStopsItAndClosesAfterwards)
{
    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(1000, 800);
    main.show();
    m_doc.setMdiType(true);
    m_doc.setMainWindow(&main);
    const auto preview = [area]() -> TPrevFrm * {
        for (QMdiSubWindow *frame : area->subWindowList())
            if (auto *p = qobject_cast<TPrevFrm *>(frame->widget()))
                return p;
        return nullptr;
    };
    // The preview breathes after every 50 ms of cutting: a build that a fast
    // machine cuts between two breaths is closed as usual, and the test goes
    // again with twice the rows.
    bool closedDuringBuild = false;
    int runs = 0;
    for (m_rows = 20000; !closedDuringBuild && m_rows <= 640000; m_rows *= 2) {
        ++runs;
        answerYes(); // the editor asks before it inserts the large selection
        auto *poll = new QTimer(&main);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
            TPrevFrm *p = preview();
            if (!p || !p->busy())
                return;
            poll->stop();
            QMdiSubWindow *frame = area->subWindowList().constFirst();
            frame->close(); // only sets the stop flag
            EXPECT_TRUE(frame->isVisible());
            EXPECT_TRUE(p->isVisible());
            closedDuringBuild = true;
        });
        poll->start();
        m_doc.Execute(); // a child window: returns once it is shown
        // The build takes seconds under the sanitizers and a loaded machine;
        // the wait ends as soon as the window is gone, or has its pages.
        const auto cut = [&] { return preview() && !preview()->busy() && preview()->pageCount() > 0; };
        QElapsedTimer waited;
        waited.start();
        while ((closedDuringBuild ? !area->subWindowList().isEmpty() : !cut()) && waited.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        delete poll;
        if (!closedDuringBuild && preview()) {
            area->subWindowList().constFirst()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    EXPECT_TRUE(closedDuringBuild);
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_EQ(m_closed, runs);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks the platform when the application object is created, so the variable must be set
    // before that. A value from outside is respected, for instance to watch the windows on a real
    // screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a living application object; this one outlasts all tests.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
