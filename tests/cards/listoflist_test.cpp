// The list of lists beside a main window on a demo database, on both
// backends: the search filter, the commands through the single-item cards,
// the drag onto the structure tree, the notifications, and a fill that is
// read again, stopped or freed while it runs.

#include "mainwindowfixture.h"

#include "cards/cardregistration.h"
#include "cards/flistoflist.h"
#include "cards/itemlistview.h"

#include "app/commands.h"
#include "app/journalfollower.h"
#include "app/itemdrag.h"
#include "app/shellservices.h"
#include "app/structuremodel.h"
#include "app/treepanel.h"
#include "app/structuretree.h"
#include "app/windowregistry.h"
#include "model/itemkinds.h"
#include "model/windowmessages.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A change arrives by itself, without a read being asked for (the
// follower looks four times a second or is notified by the server); how
// long it takes is for a benchmark to measure, this wait only ends a test
// that fails.
constexpr int kArrival = 10000;

constexpr int kUnits = 0;
constexpr int kDetails = 1;
constexpr int kMaterials = 3;

// Records what a window opened by alias was given.
class TProbeForm : public TRForm
{
    Q_OBJECT
public:
    explicit TProbeForm(QWidget *parent = nullptr) : TRForm(parent)
    {
        Opened.append({Alias(), Params() ? *Params() : TFormParams(), NodeValue() ? std::optional<TIzdNode>(NodeValue()->Item)
                                                                                   : std::nullopt});
        deleteLater();
    }
    static TShowDecision ShowMode(const TResultCallback &) { return {true, smCreated}; }

    struct TOpening
    {
        QString alias;
        TFormParams params;
        std::optional<TIzdNode> node;
    };
    static inline QList<TOpening> Opened;
};

class ListOfListTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterCardWindows();
        startSession();
    }
    void TearDown() override
    {
        if (m_form)
            delete m_form->SubWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TProbeForm::Opened.clear();
        ClearTavrelForms();
        MainWindowTest::TearDown();
    }

    // Opens the window as the main window's command does and waits for its
    // first list (the assembly units).
    TFListOfList *openList()
    {
        OpenTavrelForm(QStringLiteral("Список списков"), nullptr, nullptr, {}, m_window.get());
        const QList<QMdiSubWindow *> frames = m_window->ChildArea()->subWindowList();
        for (QMdiSubWindow *frame : frames)
            if (auto *form = qobject_cast<TFListOfList *>(frame->widget()))
                m_form = form;
        EXPECT_TRUE(m_form);
        if (!m_form)
            return nullptr;
        m_form->Ask = [this](const QString &text, const QString &caption) {
            m_questions.append(caption + ": " + text);
            return m_answer;
        };
        m_form->ShowDatabaseError = [this](const EODBCException &e) { m_errors.append(e.message()); };
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_form->List(kUnits)->topLevelItemCount() > 0; }, 5000));
        return m_form;
    }

    static QList<int> ids(const TItemListView *list)
    {
        QList<int> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.append(TItemListView::RowItem(list->topLevelItem(i))->Id);
        return out;
    }
    static void selectItem(TItemListView *list, int id)
    {
        QTreeWidgetItem *row = list->RowOfItem(id);
        ASSERT_NE(row, nullptr) << id;
        list->clearSelection();
        list->setCurrentItem(row);
        row->setSelected(true);
    }
    void showTab(int tab) { m_form->Pages->setCurrentIndex(tab); }

    int addDetail(const QString &cipher, const QString &name)
    {
        TDetailOne detail(connectionString());
        detail.cipher.SetValue(cipher);
        detail.named.SetValue(name);
        detail.Insert();
        return detail.NewId();
    }
    // `count` details in one statement (no notifications).
    void addManyDetails(int count)
    {
        db().exec(backend() == TDbBackend::SQLite
                      ? QStringLiteral("INSERT INTO Detailes (cipher, named) WITH RECURSIVE n(i) AS (SELECT 1 "
                                       "UNION ALL SELECT i + 1 FROM n WHERE i < %1) SELECT 'МНГ.' || i, 'Деталь ' || i "
                                       "FROM n")
                            .arg(count)
                      : QStringLiteral("INSERT INTO Detailes (cipher, named) SELECT 'МНГ.' || i, 'Деталь ' || i "
                                       "FROM generate_series(1, %1) AS i")
                            .arg(count));
    }
    // The structure node by its path of (table, id) from the root, without opening anything.
    QPersistentModelIndex findDown(const TPathList &fromRoot) const
    {
        waitForTree(); // what the tree is reading is there first
        QPersistentModelIndex node;
        for (const TPathEntry &entry : fromRoot) {
            node = node.isValid() ? childNode(node, entry.first, entry.second) : rootNode(entry.second);
            if (!node.isValid())
                return {};
        }
        return node;
    }

    QPointer<TFListOfList> m_form;
};

// The search text is a bound LIKE parameter that ignores letter case,
// Cyrillic and "Ё" included, and takes quotes and other SQL characters as
// plain text.
TEST_P(ListOfListTest, SearchFindsCipherOrNameWhateverTheLetterCase)
{
    const int valik = addDetail(QStringLiteral("ТСТ.001"), QStringLiteral("ВАЛИК"));
    const int quoted = addDetail(QStringLiteral("ТСТ.002"), QStringLiteral("Втулка 'особая'"));
    const int yo = addDetail(QStringLiteral("ЁЖ.003"), QStringLiteral("Ёрш"));
    const int latin = addDetail(QStringLiteral("abc-Q"), QStringLiteral("Plate; DROP TABLE Detailes --"));
    openList();
    showTab(kDetails);
    const QList<QStringList> all = db().rows("SELECT id, cipher, named FROM Detailes ORDER BY id");
    const QList<std::pair<QString, QList<int>>> cases = {
        {"вал", {}}, // the oracle below: every cipher or name holding it in any case
        {"ВАЛ", {}},
        {"'особ", {quoted}},
        {"ёж", {yo}},
        {"ЁРШ", {yo}},
        {"ABC-q", {latin}},
        {"; DROP", {latin}},
        {"нет такого", {}},
    };
    for (const auto &[text, listed] : cases) {
        SCOPED_TRACE(text.toStdString());
        QList<int> expected = listed;
        if (text.compare("вал", Qt::CaseInsensitive) == 0) {
            for (const QStringList &row : all)
                if (row[1].contains(text, Qt::CaseInsensitive) || row[2].contains(text, Qt::CaseInsensitive))
                    expected.append(row[0].toInt());
            EXPECT_TRUE(expected.contains(valik));
            EXPECT_TRUE(expected.contains(11)); // "Вал" of the demo
        }
        m_form->SearchString->setText(text);
        m_form->GetList->trigger();
        EXPECT_EQ(ids(m_form->List(kDetails)), expected);
    }
    // An empty text lists everything again.
    m_form->SearchString->clear();
    m_form->GetList->trigger();
    EXPECT_EQ(m_form->List(kDetails)->topLevelItemCount(), all.size());
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Detailes"), all.size());
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_P(ListOfListTest, DeletingFromTheListRemovesTheItemEverywhere)
{
    // A detail of the pump body, which is open in the tree.
    QPersistentModelIndex body = openPumpBody();
    ASSERT_TRUE(body.isValid());
    int detail = 0;
    for (int i = 0; i < childCount(body) && detail == 0; ++i)
        if (item(m_window->TreeModel()->index(i, 0, body)).TableName == "Detailes")
            detail = item(m_window->TreeModel()->index(i, 0, body)).Id;
    ASSERT_GT(detail, 0);
    openList();
    showTab(kDetails);
    TItemListView *list = m_form->List(kDetails);
    selectItem(list, detail);
    const TIzd row = *list->FirstSelectedItem();

    m_answer = false;
    m_form->DelItem->trigger();
    EXPECT_NE(list->RowOfItem(detail), nullptr);
    m_answer = true;
    m_form->DelItem->trigger();
    EXPECT_EQ(m_questions, QStringList(2, "Удаление детали: Удалить " + row.Cipher + " " + row.Named + " ?"));
    EXPECT_EQ(list->RowOfItem(detail), nullptr);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Detailes WHERE id = " + QString::number(detail)), 0);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree WHERE id_child = " + QString::number(detail)), 0);
    body = findDown({{"Izdelie", 1}, {"CE", 1}, {"CE", 2}});
    ASSERT_TRUE(body.isValid());
    waitForTree();
    EXPECT_FALSE(childNode(body, "Detailes", detail).isValid());
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// "Показать в дереве": the main window's tree opens at the selected item's
// first place, and the search bar offers its other places.
TEST_P(ListOfListTest, ShowInTreeOpensTheTreeAtTheSelectedItemsFirstPlace)
{
    openList();
    showTab(kDetails);
    TItemListView *list = m_form->List(kDetails);
    selectItem(list, 4); // in the pump body (unit 2) and in unit 12
    ASSERT_TRUE(m_form->PopupMenu->actions().contains(m_form->ShowInTree));
    m_form->ShowInTree->trigger();
    waitForTree();
    const QPersistentModelIndex selected = selectedNode();
    ASSERT_TRUE(selected.isValid());
    EXPECT_EQ(item(selected).TableName, "Detailes");
    EXPECT_EQ(item(selected).Id, 4);
    EXPECT_TRUE(m_window->TreePanel()->SearchBar()->isVisible());
    EXPECT_TRUE(m_window->TreePanel()->SearchCountText().startsWith("1 из "))
        << m_window->TreePanel()->SearchCountText().toStdString();
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// Dragged from the details tab onto an assembly unit and accepted in the
// quantity dialog: one link row; the same drop again adds nothing. Drag data
// of a kind that enters nothing, or of no kind at all, names no link table.
TEST_P(ListOfListTest, DraggingADetailOntoAUnitLinksItOnce)
{
    QPersistentModelIndex body = openPumpBody();
    ASSERT_TRUE(body.isValid());
    openList();
    showTab(kDetails);
    TItemListView *list = m_form->List(kDetails);
    selectItem(list, 40);
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    std::unique_ptr<QMimeData> data(list->model()->mimeData(selected));
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->hasFormat(kItemDragMimeType));
    EXPECT_EQ(DraggedItem(data.get())->Id, 40);
    EXPECT_EQ(DraggedItem(data.get())->TableName, "Detailes");

    int asked = 0;
    SetQuantityDialog([&](const TQuantityRequest &, QWidget *) -> std::optional<TQuantityAnswer> {
        ++asked;
        return TQuantityAnswer{"", "", "2"};
    });
    const auto links = [this] {
        return db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree WHERE id_parent = 2 AND id_child = 40");
    };
    ASSERT_EQ(links(), 0);
    select(body);
    ASSERT_TRUE(m_window->AcceptsDrop(body, data.get()));
    m_window->Drop(body, data.get());
    EXPECT_EQ(links(), 1);
    body = findDown({{"Izdelie", 1}, {"CE", 1}, {"CE", 2}});
    ASSERT_TRUE(body.isValid());
    m_window->Drop(body, data.get());
    EXPECT_EQ(links(), 1);
    EXPECT_EQ(asked, 1);

    const int before = db().intValue("SELECT COUNT(*) FROM CE_CE_tree") + db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree");
    for (const QString &table : {QStringLiteral("Izdelie"), QStringLiteral("Detailes_tree"),
                                 QStringLiteral("Detailes_tree WHERE 1=0; DROP TABLE CE_CE_tree; --")}) {
        TIzd forged = *TItemListView::RowItem(list->RowOfItem(40));
        forged.TableName = table;
        std::unique_ptr<QMimeData> bad(MakeItemDrag(forged));
        body = findDown({{"Izdelie", 1}, {"CE", 1}, {"CE", 2}});
        m_window->Drop(body, bad.get());
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM CE_CE_tree") + db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree"),
              before);
    SetQuantityDialog({});
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// Added rows come at the end when they match the search text; a changed row
// moves to the end; a deleted one goes; a tab never read shows only what
// its notifications brought.
TEST_P(ListOfListTest, NotificationsKeepTheListsCurrent)
{
    openList();
    showTab(kDetails);
    m_form->SearchString->setText("вал");
    m_form->GetList->trigger();
    TItemListView *list = m_form->List(kDetails);
    const QList<int> before = ids(list);
    ASSERT_FALSE(before.isEmpty());

    const int matching = addDetail("ТСТ.010", "Валик новый");
    addDetail("ТСТ.011", "Гайка");
    EXPECT_EQ(ids(list), before + QList<int>{matching});

    TDetailOne first(connectionString());
    first.id.SetValue(before.first());
    first.Load();
    first.description.SetValue("изменено");
    first.Update();
    QList<int> moved = before.mid(1) + QList<int>{matching, before.first()};
    EXPECT_EQ(ids(list), moved);

    TDetailOne gone(connectionString());
    gone.id.SetValue(matching);
    gone.Load();
    gone.Delete();
    moved.removeOne(matching);
    EXPECT_EQ(ids(list), moved);

    // The materials tab was never read: it shows the one added material.
    m_form->SearchString->clear();
    ASSERT_EQ(m_form->List(kMaterials)->topLevelItemCount(), 0);
    TMaterialOne material(connectionString());
    material.named.SetValue("Лента 0,5 ГОСТ 503-81");
    material.Insert();
    showTab(kMaterials);
    EXPECT_EQ(ids(m_form->List(kMaterials)), QList<int>{material.NewId()});
    m_form->GetList->trigger();
    EXPECT_EQ(m_form->List(kMaterials)->topLevelItemCount(),
              db().intValue("SELECT COUNT(*) FROM Materiales"));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// Another program's change reaches the list through the journal: its own
// notifications never come here (no main window hears them meanwhile).
TEST_P(ListOfListTest, AnotherProgramsChangeReachesTheListByItself)
{
    openList();
    showTab(kDetails);
    m_form->GetList->trigger();
    TItemListView *list = m_form->List(kDetails);
    ASSERT_GT(list->topLevelItemCount(), 0);
    const int id = ids(list).first();
    TJournalFollower follower(connectionString(), "program A");
    follower.OnEntry = AnnounceJournalEntry;
    ASSERT_TRUE(follower.Start());
    QObject *mainWindow = MainWindow();
    SetMainWindow(nullptr);
    TDetailOne detail(connectionString());
    detail.id.SetValue(id);
    detail.Load();
    detail.named.SetValue("Вал другой программы");
    detail.Update();
    SetMainWindow(mainWindow);
    const auto shown = [&] {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(2) == "Вал другой программы" || list->topLevelItem(i)->text(1) == "Вал другой программы")
                return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(shown, kArrival));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_P(ListOfListTest, CommandsOpenTheCardsAndTheSpecificationByAlias)
{
    for (const char *alias : {" Новая деталь", " Изменить деталь", " Новая сборочная единица", "Спецификация"})
        RegisterTavrelForm<TProbeForm>(QString::fromUtf8(alias));
    openList();
    showTab(kDetails);
    m_form->EditItem->trigger(); // no selection: nothing
    EXPECT_TRUE(TProbeForm::Opened.isEmpty());
    selectItem(m_form->List(kDetails), 11);
    m_form->EditItem->trigger();
    m_form->NewItem->trigger();
    m_form->GetSpecification->trigger(); // not the unit tab: nothing
    ASSERT_EQ(TProbeForm::Opened.size(), 2);
    EXPECT_EQ(TProbeForm::Opened[0].alias, " Изменить деталь");
    EXPECT_EQ(ParamValue(TProbeForm::Opened[0].params, "id_item"), std::optional<QString>("11"));
    EXPECT_EQ(TProbeForm::Opened[1].alias, " Новая деталь");
    EXPECT_TRUE(TProbeForm::Opened[1].params.isEmpty());

    // The pump body (unit 2) enters unit 1 through CE_CE_tree.
    showTab(kUnits);
    selectItem(m_form->List(kUnits), 2);
    m_form->GetSpecification->trigger();
    ASSERT_EQ(TProbeForm::Opened.size(), 3);
    EXPECT_EQ(TProbeForm::Opened[2].alias, "Спецификация");
    ASSERT_TRUE(TProbeForm::Opened[2].node);
    const TIzdNode &node = *TProbeForm::Opened[2].node;
    const QStringList link = db().rows("SELECT id, id_parent, num FROM CE_CE_tree WHERE id_child = 2").value(0);
    ASSERT_EQ(link.size(), 3);
    EXPECT_EQ(node.Id, 2);
    EXPECT_EQ(node.TableName, "CE");
    EXPECT_EQ(node.IdTree, link[0].toInt());
    EXPECT_EQ(node.IdParent, link[1].toInt());
    EXPECT_EQ(node.IdChild, 2);
    EXPECT_EQ(node.Num, link[2].toInt());

    // A unit that enters nothing: zeros.
    TCEOne loose(connectionString());
    loose.cipher.SetValue("ТСТ.900");
    loose.named.SetValue("Узел отдельный");
    loose.Insert();
    selectItem(m_form->List(kUnits), loose.NewId());
    m_form->GetSpecification->trigger();
    ASSERT_EQ(TProbeForm::Opened.size(), 4);
    EXPECT_EQ(TProbeForm::Opened[3].node->Id, loose.NewId());
    EXPECT_EQ(TProbeForm::Opened[3].node->IdTree, 0);
    EXPECT_EQ(TProbeForm::Opened[3].node->IdParent, 0);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// While a list fills, the interface breathes; whatever runs then (another
// read of the same list, a notification, closing or freeing the window)
// never leaves duplicate rows and never touches a freed list.
TEST_P(ListOfListTest, WhatHappensDuringAFillNeverDuplicatesRows)
{
    addManyDetails(400);
    openList();
    showTab(kDetails);
    TItemListView *list = m_form->List(kDetails);
    const int total = db().intValue("SELECT COUNT(*) FROM Detailes");
    const auto unique = [](const QList<int> &values) { return QSet<int>(values.begin(), values.end()).size(); };

    // "Получить список" again while the list fills. What runs from the
    // first breath (while the result is opened, before any row) is what is
    // examined here; the rest of the fill breathes as usual, since a breath
    // after every row paints the window once a row, which under the
    // sanitizers takes a minute for nothing more.
    int rows = 0;
    QTimer::singleShot(0, m_form, [&] {
        rows = list->topLevelItemCount();
        m_form->GetList->trigger();
    });
    m_form->GetList->trigger();
    EXPECT_LT(rows, total);
    EXPECT_EQ(list->topLevelItemCount(), total);
    EXPECT_EQ(unique(ids(list)), total);

    // An item added while the list fills: the list is read again.
    int added = 0;
    QTimer::singleShot(0, m_form, [&] { added = addDetail("ТСТ.500", "Пластина"); });
    m_form->GetList->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->Reading() && list->topLevelItemCount() == total + 1; }, 10000));
    EXPECT_EQ(unique(ids(list)), total + 1);
    EXPECT_TRUE(ids(list).contains(added));

    // Closing the window stops the fill (the window may go at once): with a
    // breath after every row, at the row after the close.
    list->setBreathInterval(0);
    QPointer<TItemListView> watched(list);
    QTimer::singleShot(0, m_form, [&] { m_form->CloseWindow(); });
    m_form->GetList->trigger();
    if (watched) {
        EXPECT_LT(watched->topLevelItemCount(), total);
        EXPECT_FALSE(watched->Reading());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_form.isNull());

    // Freed outright during a fill.
    openList();
    showTab(kDetails);
    m_form->List(kDetails)->setBreathInterval(0);
    QTimer::singleShot(0, m_window.get(), [&] { delete m_form->SubWindow(); });
    m_form->ReadList(kDetails);
    EXPECT_TRUE(m_form.isNull());
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// The main window's commands "Перечень ДСЕ" and "Администратор" open the
// two windows through the registry.
TEST_P(ListOfListTest, TheMainWindowsCommandsOpenTheWindows)
{
    m_window->Execute(TTavrelCommand::ListOfList);
    m_window->Execute(TTavrelCommand::Administrator);
    QStringList titles;
    for (QMdiSubWindow *frame : m_window->ChildArea()->subWindowList())
        titles.append(frame->widget()->metaObject()->className() + QStringLiteral(" ") + frame->widget()->windowTitle());
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"TFListOfList Перечень ДСЕ", "TFormAdministrator Администратор"}));
    for (QMdiSubWindow *frame : m_window->ChildArea()->subWindowList())
        delete frame;
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}

TAVREL_DB_TEST_SUITE(ListOfListTest);

} // namespace

#include "listoflist_test.moc"
