// What a new user meets first, with the real cards: an empty database gets
// its first product through "Новое изделие" and the card, and child windows
// opened one after another stay inside the main window's area.
#include "cardstest.h"

#include "app/appconstants.h"
#include "app/commands.h"
#include "app/structuremodel.h"
#include "app/structuretree.h"
#include "app/windowregistry.h"

#include "cards/fcarditem.h"
#include "cards/kvoedits.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using C = TTavrelCommand;

// A main window on a started session with the card windows registered.
class FirstRunTest : public CardsTest
{
protected:
    QList<QMdiSubWindow *> frames() const { return m_window->ChildArea()->subWindowList(QMdiArea::CreationOrder); }
    // TAVREL_SCREENSHOT_DIR: where to leave pictures of the window to look at.
    void screenshot(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("TAVREL_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(m_window->grab().save(folder + '/' + name + '-' + backendName() + ".png"));
        }
    }
};

class EmptyDatabaseTest : public FirstRunTest
{
protected:
    TTestContent content() const override { return TTestContent::Schema; }
};

TEST_P(EmptyDatabaseTest, TheFirstProductComesThroughTheCommandAndTheCard)
{
    TStructureTree *tree = m_window->Tree();
    ASSERT_EQ(m_window->TreeModel()->RootCount(), 0);
    EXPECT_EQ(tree->EmptyText(), App::kNoProductsHint);
    EXPECT_FALSE(tree->SelectedIndex().isValid());
    ASSERT_TRUE(m_window->Action(C::NewIzdelie)->isEnabled()) << "nothing to select in an empty tree";
    QCoreApplication::processEvents();
    screenshot("tavrel-empty-database");

    m_window->Execute(C::NewIzdelie);
    ASSERT_EQ(frames().size(), 1);
    auto *card = qobject_cast<TFCardIzdelie *>(frames().first()->widget());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "Новое изделие");
    card->Edit2->setText("ВТР.100.000");
    card->Edit1->setText("Первое изделие");
    card->Execute(TCardCommand::AddNew);
    ASSERT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();

    EXPECT_EQ(db().rows("SELECT cipher, named FROM Izdelie"), (QList<QStringList>{{"ВТР.100.000", "Первое изделие"}}));
    waitForTree();
    ASSERT_EQ(m_window->TreeModel()->RootCount(), 1);
    EXPECT_EQ(text(m_window->TreeModel()->index(0, 0)), "ВТР.100.000 Первое изделие");
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TAVREL_DB_TEST_SUITE(EmptyDatabaseTest);

class ChildWindowPlacementTest : public FirstRunTest
{
};

// Five cards in a row: every frame lies wholly inside the area, each
// cascaded from the one before it or back at the top left corner.
TEST_P(ChildWindowPlacementTest, FiveWindowsInARowStayInsideTheArea)
{
    m_window->resize(1400, 900);
    QCoreApplication::processEvents();
    const QStringList aliases = {" Новая деталь", " Новая сборочная единица", "Новое изделие", " Новый материал",
                                 " Новая документация"};
    for (const QString &alias : aliases) {
        OpenTavrelForm(alias, nullptr, nullptr, {}, m_window.get());
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(frames().size(), aliases.size());
    const QRect area = m_window->ChildArea()->viewport()->rect();
    for (QMdiSubWindow *frame : frames())
        EXPECT_TRUE(area.contains(frame->geometry()))
            << frame->windowTitle().toStdString() << ": " << frame->x() << "," << frame->y() << " " << frame->width()
            << "x" << frame->height() << " in " << area.width() << "x" << area.height();
    for (int i = 1; i < frames().size(); ++i) {
        const QPoint at = frames()[i]->pos();
        const QPoint before = frames()[i - 1]->pos();
        EXPECT_TRUE((at.x() > before.x() && at.y() > before.y()) || at == area.topLeft()) << i;
    }
    // A card beside two others, to look at.
    m_window->ChildArea()->closeAllSubWindows();
    QCoreApplication::processEvents();
    for (const QString &alias : aliases.mid(0, 3))
        OpenTavrelForm(alias, nullptr, nullptr, {}, m_window.get());
    QCoreApplication::processEvents();
    screenshot("tavrel-cascade");
    EXPECT_TRUE(m_reported.isEmpty()) << m_reported.join('\n').toStdString();
}

TAVREL_DB_TEST_SUITE(ChildWindowPlacementTest);

} // namespace
