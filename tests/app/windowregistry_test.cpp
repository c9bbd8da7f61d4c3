/*
 * Checks the alias registry: forms are registered under strings, and OpenTavrelForm looks an alias
 * up, heeds the form's ShowMode and then builds and shows the form, or does not. The small form
 * classes report through static members, because the registry constructs them and the tests never
 * hold them directly. The fixture registers everything anew before each test and takes the
 * child-window area and the unknown-alias notice back afterwards, since those settings outlive a
 * single test. Tests that close child windows flush the deferred deletions by hand, as no event
 * loop is running there.
 */
#include "app/windowregistry.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// A window that records what it was given.
class TProbeForm : public TRForm
{
    Q_OBJECT
public:
    explicit TProbeForm(QWidget *parent = nullptr) : TRForm(parent)
    {
        ++created;
        last = this;
    }
    // Grows with each construction and is not reset between tests, so a test compares it with a
    // value saved beforehand.
    static inline int created = 0;
    // The QPointer turns null when the form is destroyed, so TearDown can delete whatever it still
    // holds without deleting twice.
    static inline QPointer<TProbeForm> last;
};

// Shown modally; a timer answers it with `answer` after setting `results`.
class TModalForm : public TRForm
{
    Q_OBJECT
public:
    explicit TModalForm(QWidget *parent = nullptr) : TRForm(parent)
    {
        // The timer can fire only once events are processed, which happens in the dialog's own
        // modal loop; done() then ends that loop. Passing this as context cancels the call if the
        // form is destroyed first.
        QTimer::singleShot(0, this, [this] {
            for (int i = 0; i < results.size(); ++i)
                SetResult(i, results[i]);
            done(answer);
        });
    }
    // The first member says whether to open at all, the second how to show the form.
    static TShowDecision ShowMode(const TResultCallback &) { return {true, smModal}; }
    // Static, because the form is built inside OpenTavrelForm; a test has to set both values
    // before that call.
    static inline int answer = QDialog::Accepted;
    static inline QStringList results;
};

// Refuses before any instance exists, which is possible because ShowMode is static: OpenTavrelForm
// answers false and created stays as it was.
class TRefusingForm : public TRForm
{
    Q_OBJECT
public:
    explicit TRefusingForm(QWidget *parent = nullptr) : TRForm(parent) { ++created; }
    static TShowDecision ShowMode(const TResultCallback &) { return {false, smChild}; }
    static inline int created = 0;
};

// Like the refusal, no form is constructed, but OpenTavrelForm answers true.
class TNothingForm : public TRForm
{
    Q_OBJECT
public:
    explicit TNothingForm(QWidget *parent = nullptr) : TRForm(parent) { ++created; }
    static TShowDecision ShowMode(const TResultCallback &) { return {true, smNothing}; }
    static inline int created = 0;
};

// Is constructed but not shown, so it stays hidden until the fixture deletes it through last.
class TLeftAloneForm : public TRForm
{
    Q_OBJECT
public:
    explicit TLeftAloneForm(QWidget *parent = nullptr) : TRForm(parent) { last = this; }
    static TShowDecision ShowMode(const TResultCallback &) { return {true, smCreated}; }
    static inline QPointer<TLeftAloneForm> last;
};

// Throws when its TRForm base is already complete, so the base is unwound again and the exception
// travels out through OpenTavrelForm.
class TFailingForm : public TRForm
{
    Q_OBJECT
public:
    explicit TFailingForm(QWidget *parent = nullptr) : TRForm(parent) { throw std::runtime_error("no record"); }
};

// A form that gives itself a size, as the windows of the program do.
class TSizedForm : public TRForm
{
    Q_OBJECT
public:
    explicit TSizedForm(QWidget *parent = nullptr) : TRForm(parent)
    {
        resize(wanted);
        last = this;
    }
    // Read by the constructor, so it must be set before the form is opened.
    static inline QSize wanted;
    static inline QPointer<TSizedForm> last;
};

// Moves its frame to the area's top left corner when first shown, as the
// standard part card does.
class TCornerForm : public TRForm
{
    Q_OBJECT
public:
    explicit TCornerForm(QWidget *parent = nullptr) : TRForm(parent) { resize(300, 200); }

protected:
    // Moves the frame while it is being shown, so any placing done after the show would undo the
    // move; the cascade test checks that the corner position survives. The frame is tested for
    // null because a form can also be shown outside an area.
    void showEvent(QShowEvent *event) override
    {
        TRForm::showEvent(event);
        if (QMdiSubWindow *frame = SubWindow())
            frame->move(0, 0);
    }
};

class WindowRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearTavrelForms();
        // The lambda captures the fixture, so TearDown has to replace the notice before the
        // fixture is destroyed.
        SetUnknownAliasNotice([this](const QString &alias, QWidget *) { unknown.append(alias); });
        // Splits into " Новая деталь", " Изменить деталь" and two empty pieces. The leading blank
        // matters: the next registration uses "Новая деталь" without it for another class.
        RegisterTavrelForm<TProbeForm>(QStringLiteral(" Новая деталь; Изменить деталь;;"));
        RegisterTavrelForm<TModalForm>(QStringLiteral("Новая деталь;Выбрать из списка людей"));
        RegisterTavrelForm<TRefusingForm>(QStringLiteral("Отказ"));
        RegisterTavrelForm<TNothingForm>(QStringLiteral("Ничего"));
        RegisterTavrelForm<TLeftAloneForm>(QStringLiteral("Сам по себе"));
        RegisterTavrelForm<TFailingForm>(QStringLiteral("Сбой"));
        RegisterTavrelForm<TSizedForm>(QStringLiteral("Своего размера"));
        RegisterTavrelForm<TCornerForm>(QStringLiteral("В углу"));
        // Static values survive from one test to the next, so each test starts from an accepted
        // answer without results.
        TModalForm::answer = QDialog::Accepted;
        TModalForm::results.clear();
    }
    void TearDown() override
    {
        // The area is a local of the test body and already gone here. Detaching it also lets the
        // next test start without one, which the test for top-level windows relies on.
        SetChildWindowArea(nullptr);
        ClearTavrelForms();
        SetUnknownAliasNotice({});
        // Only forms that nothing else has destroyed are left; for the others the pointer is null
        // and delete does nothing.
        delete TProbeForm::last;
        delete TLeftAloneForm::last;
    }

    // Aliases passed to the notice, in the order of the failed calls.
    QStringList unknown;
};

TEST_F(WindowRegistryTest, AliasesAreExactStringsSplitAtSemicolons)
{
    ASSERT_NE(FindTavrelForm(" Новая деталь"), nullptr);
    EXPECT_EQ(FindTavrelForm(" Новая деталь")->ClassName, "TProbeForm");
    EXPECT_EQ(FindTavrelForm("Новая деталь")->ClassName, "TModalForm");
    // The blank after ";" belongs to the alias; empty aliases are skipped.
    EXPECT_NE(FindTavrelForm(" Изменить деталь"), nullptr);
    // No class registered this spelling without the blank, so a lookup that trimmed its argument
    // would wrongly find TProbeForm here.
    EXPECT_EQ(FindTavrelForm("Изменить деталь"), nullptr);
    EXPECT_FALSE(RegisteredAliases().contains(""));
}

TEST_F(WindowRegistryTest, AnUnregisteredAliasOpensNothingAndTellsTheUser)
{
    EXPECT_FALSE(OpenTavrelForm("Количество вхождений"));
    EXPECT_EQ(unknown, QStringList{"Количество вхождений"});
    EXPECT_FALSE(OpenTavrelForm("новая деталь")); // case matters
    // The wrongly cased alias was reported as well, not just refused.
    EXPECT_EQ(unknown.size(), 2);
    EXPECT_TRUE(UnknownAliasText("Количество вхождений").contains("Количество вхождений"));
}

// Follows one child window from opening to destruction: what it was handed, the frame around it,
// and that closing it leaves nothing behind.
TEST_F(WindowRegistryTest, AChildWindowGetsAliasParametersAndNodeAndAFrameOfItsOwn)
{
    QMdiArea area;
    SetChildWindowArea(&area);
    const TFormParams params = {{"CE", 7}, {"Izdelie", 2}, NamedParam("id_item", 15), NamedParam("id_tree", "x")};
    auto node = std::make_unique<TTreeNodeValue>();
    node->Path = {{"Detailes", 4}, {"CE", 7}, {"Izdelie", 2}};
    node->Item.Id = 4;
    node->Item.TableName = "Detailes";
    node->Item.Cipher = "ВТР.300.004";
    const int before = TProbeForm::created;

    EXPECT_FALSE(OpenTavrelForm(" Изменить деталь", &params, node.get())); // a child window answers false
    node.reset(); // the window keeps a value of its own, not the caller's node
    ASSERT_EQ(TProbeForm::created, before + 1);
    TProbeForm *form = TProbeForm::last;
    ASSERT_TRUE(form);
    // The blank is kept in the alias and shows up in the title too.
    EXPECT_EQ(form->Alias(), " Изменить деталь");
    EXPECT_EQ(form->windowTitle(), " Изменить деталь");
    ASSERT_NE(form->Params(), nullptr);
    EXPECT_EQ(*form->Params(), params);
    ASSERT_TRUE(form->NodeValue());
    EXPECT_EQ(form->NodeValue()->Path, (TPathList{{"Detailes", 4}, {"CE", 7}, {"Izdelie", 2}}));
    EXPECT_EQ(form->NodeValue()->Item.Id, 4);
    EXPECT_EQ(form->NodeValue()->Item.Cipher, "ВТР.300.004");
    EXPECT_EQ(form->IntParam("id_item"), 15);
    // Parameter names match regardless of case, unlike aliases.
    EXPECT_EQ(form->IntParam("ID_ITEM"), 15);
    EXPECT_EQ(form->IntParam("id_tree"), -1); // not a number
    EXPECT_EQ(form->IntParam("id_parent"), -1);
    EXPECT_EQ(form->StrParam("id_tree"), "x");
    // A missing text parameter gives an empty string, where a missing number gives -1.
    EXPECT_EQ(form->StrParam("none"), "");

    QMdiSubWindow *frame = form->SubWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(area.subWindowList().size(), 1);
    QStringList menu;
    for (QAction *action : frame->systemMenu()->actions())
        menu.append(action->isSeparator() ? QString() : action->text());
    // Separators were collected as empty strings, so the list checks their places along with the
    // seven commands.
    EXPECT_EQ(menu, (QStringList{"&Восстановить", "&Переместить", "Раз&мер", "&Свернуть", "&Увеличить", "",
                                 "&Закрыть         Ctrl+F4", "", "&Следующее         Ctrl+F6"}));

    // Closing the window (as a dialog button would) frees frame and window.
    QPointer<QMdiSubWindow> frameGuard(frame);
    QPointer<TProbeForm> formGuard(form);
    form->accept();
    // Deferred deletions wait for an event loop; without this call the guards would still point to
    // live objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frameGuard.isNull());
    EXPECT_TRUE(formGuard.isNull());

    // A window made directly takes nothing that was meant for another.
    TProbeForm direct;
    // A form's constructor takes only a parent, so alias, parameters and node reach it by another
    // way. Anything left over from the earlier opening would show up in this form.
    EXPECT_EQ(direct.Params(), nullptr);
    EXPECT_FALSE(direct.NodeValue());
    EXPECT_EQ(direct.Alias(), "");
    // direct lives on the stack and must not be reached by the delete in TearDown. The QPointer
    // would also clear itself when direct is destroyed.
    TProbeForm::last = nullptr;
}

TEST_F(WindowRegistryTest, AChildWindowKeepsItsOwnSizeWithinTheArea)
{
    QMdiArea area;
    area.resize(1200, 800);
    // Shown first, so that the viewport has its laid-out size when windows are fitted into it.
    area.show();
    SetChildWindowArea(&area);

    TSizedForm::wanted = QSize(820, 500);
    OpenTavrelForm("Своего размера");
    ASSERT_TRUE(TSizedForm::last);
    // The wanted size holds for the form itself, not for the frame, which adds its title bar and
    // borders.
    EXPECT_EQ(TSizedForm::last->size(), QSize(820, 500));
    TSizedForm::last->SubWindow()->close();
    // Removes the first window before the second opens, so the second is not placed relative to
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Taller than the area: the frame stays inside it.
    TSizedForm::wanted = QSize(640, 2000);
    OpenTavrelForm("Своего размера");
    ASSERT_TRUE(TSizedForm::last);
    EXPECT_LE(TSizedForm::last->SubWindow()->height(), area.viewport()->height());
    // Only the height is cut: 640 fits into the width of 1200 and stays.
    EXPECT_EQ(TSizedForm::last->width(), 640);
    TSizedForm::last->SubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Five windows in a row, some larger than the area, one placing itself:
// each frame lies wholly inside the area, below and to the right of the
// one before it or back at the top left corner when it would not fit there.
TEST_F(WindowRegistryTest, ChildWindowsOpenWhollyInsideTheAreaCascadingFromTheLastOne)
{
    QMdiArea area;
    area.resize(900, 600);
    area.show();
    SetChildWindowArea(&area);
    // Frame positions are relative to the viewport, so its rectangle can be compared with their
    // geometry directly.
    const QRect inside = area.viewport()->rect();
    // Against an area of 900 by 600, the third is too wide and the fourth too high; the others fit
    // by size, though not at every position.
    const QList<QSize> sizes = {{500, 300}, {520, 320}, {2000, 300}, {400, 1500}, {560, 380}, {500, 300}};
    QList<QRect> frames;
    for (const QSize &size : sizes) {
        TSizedForm::wanted = size;
        OpenTavrelForm("Своего размера");
        ASSERT_TRUE(TSizedForm::last);
        // The windows stay open, so each one has a predecessor to cascade from. The geometry
        // includes the title bar and borders.
        frames.append(TSizedForm::last->SubWindow()->geometry());
    }
    for (int i = 0; i < frames.size(); ++i) {
        const QRect frame = frames[i];
        EXPECT_TRUE(inside.contains(frame)) << i << ": " << frame.x() << "," << frame.y() << " " << frame.width()
                                            << "x" << frame.height();
        if (i == 0) {
            EXPECT_EQ(frame.topLeft(), inside.topLeft());
            continue;
        }
        const QRect before = frames[i - 1];
        // Both coordinates must grow. A frame that moves in one direction only passes just when it
        // sits exactly in the corner.
        const bool cascaded = frame.left() > before.left() && frame.top() > before.top();
        EXPECT_TRUE(cascaded || frame.topLeft() == inside.topLeft()) << i;
    }
    // The loop alone would also accept every frame in the corner, so one real step is demanded
    // here.
    EXPECT_GT(frames[1].left(), frames[0].left()) << "the second cascades from the first";
    EXPECT_EQ(frames[2].width(), inside.width()) << "wider than the area: as wide as it";
    EXPECT_EQ(frames[3].height(), inside.height()) << "taller than the area: as high as it";

    // A window that places itself when shown keeps its place.
    OpenTavrelForm("В углу");
    // Creation order puts the window just opened last.
    QMdiSubWindow *corner = area.subWindowList(QMdiArea::CreationOrder).constLast();
    EXPECT_EQ(corner->pos(), QPoint(0, 0));
    area.closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(WindowRegistryTest, WithoutParametersIntegerParametersAreMinusOne)
{
    OpenTavrelForm(" Новая деталь");
    ASSERT_TRUE(TProbeForm::last);
    // A call without parameters leaves a null pointer, not an empty list, and IntParam has to cope
    // with that.
    EXPECT_EQ(TProbeForm::last->Params(), nullptr);
    EXPECT_EQ(TProbeForm::last->IntParam("id_item"), -1);
    EXPECT_TRUE(TProbeForm::last->isWindow()); // no child-window area: a window of its own
}

TEST_F(WindowRegistryTest, ModalDialogsCallBackOnlyWhenAcceptedWithResults)
{
    // opened is what OpenTavrelForm returns, called whether the callback ran. They differ for an
    // accepted dialog without results, which answers true but has nothing to hand over.
    struct
    {
        const char *name;
        int answer;
        QStringList results;
        bool opened;
        bool called;
    } cases[] = {
        {"cancel with results", QDialog::Rejected, {"Иванов", "3"}, false, false},
        {"OK without results", QDialog::Accepted, {}, true, false},
        {"OK with results", QDialog::Accepted, {"Иванов", "3"}, true, true},
        {"Yes with results", mrYes, {"Петров"}, true, true},
        {"No with results", mrNo, {"Петров"}, false, false},
    };
    for (const auto &c : cases) {
        TModalForm::answer = c.answer;
        TModalForm::results = c.results;
        QStringList received;
        // Kept apart from received, since an empty list could not tell a callback without results
        // from no callback.
        bool called = false;
        // Returns only after the dialog has ended, so the callback may capture these locals by
        // reference.
        const bool opened = OpenTavrelForm("Выбрать из списка людей", nullptr, nullptr,
                                           [&](const QStringList &results) {
                                               called = true;
                                               received = results;
                                           });
        EXPECT_EQ(opened, c.opened) << c.name;
        EXPECT_EQ(called, c.called) << c.name;
        if (c.called) {
            EXPECT_EQ(received, c.results) << c.name;
        }
    }
}

TEST_F(WindowRegistryTest, ShowModesRefuseNothingAndLeftAlone)
{
    const int refused = TRefusingForm::created;
    EXPECT_FALSE(OpenTavrelForm("Отказ"));
    EXPECT_EQ(TRefusingForm::created, refused);

    const int nothing = TNothingForm::created;
    EXPECT_TRUE(OpenTavrelForm("Ничего"));
    EXPECT_EQ(TNothingForm::created, nothing);

    EXPECT_TRUE(OpenTavrelForm("Сам по себе"));
    ASSERT_TRUE(TLeftAloneForm::last);
    // The answer true does not mean that a window is on screen.
    EXPECT_FALSE(TLeftAloneForm::last->isVisible());
}

TEST_F(WindowRegistryTest, ACreationErrorReachesTheCallerAndLeavesNothingPending)
{
    const TFormParams params = {NamedParam("id_item", 4)};
    // Parameters are passed so that something is on its way when the constructor throws; the form
    // made next would pick them up if they were not dropped.
    EXPECT_THROW(OpenTavrelForm("Сбой", &params), std::runtime_error);
    TProbeForm direct;
    EXPECT_EQ(direct.Params(), nullptr);
}

TEST(RForm, ResultsFillMissingEntriesAndResultCopyIsACopy)
{
    TRForm form;
    EXPECT_EQ(form.ResultCount(), 0);
    EXPECT_EQ(form.Results(), nullptr);
    // Writing entry 2 of an empty list fills entries 0 and 1 with empty strings, which makes the
    // count 3.
    form.SetResult(2, "два");
    ASSERT_EQ(form.ResultCount(), 3);
    EXPECT_EQ(*form.Results(), (QStringList{"", "", "два"}));
    form.SetResult(0, "ноль");
    EXPECT_EQ(*form.Results(), (QStringList{"ноль", "", "два"}));

    QStringList source = {"a", "b"};
    form.CopyToResultCopy(source);
    // Changes the source after copying; a stored reference would now show three entries.
    source.append("c");
    ASSERT_NE(form.ResultCopy(), nullptr);
    EXPECT_EQ(*form.ResultCopy(), (QStringList{"a", "b"}));
}

} // namespace

#include "windowregistry_test.moc"
