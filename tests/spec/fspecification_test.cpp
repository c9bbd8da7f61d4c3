// The specification window on both backends: its lists, the link card it
// opens, the changes that notifications bring, deleting, the preview and
// printing to PDF.
#include "modalwatcher.h"
#include "pdftools.h"

#include "dbtest.h"
#include "programsession.h"
#include "testsession.h"

#include "app/journalfollower.h"
#include "app/settings.h"
#include "model/queryroutines.h"
#include "app/shellservices.h"
#include "cards/cardregistration.h"
#include "cards/cardwidgets.h"
#include "cards/fcardarticle.h"
#include "cards/kvoedits.h"
#include "app/windowregistry.h"
#include "db/connectionpool.h"
#include "db/odbclistview.h"
#include "db/sessionconnection.h"
#include "model/dependent.h"
#include "model/itemkinds.h"
#include "model/windowmessages.h"
#include "spec/fasktodel.h"
#include "spec/formspecpreview.h"
#include "spec/fspecification.h"
#include "spec/specregistration.h"

#include <optional>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QPrinter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A change arrives by itself, without a read being asked for (the
// follower looks four times a second or is notified by the server); how
// long it takes is for a benchmark to measure, this wait only ends a test
// that fails.
constexpr int kArrival = 10000;

// Stands for the main window: relays every broadcast to the open
// specification windows.
class TRelay : public QObject
{
protected:
    // Offers the event to RelayBroadcast first and falls back to QObject::event when that returns
    // false, so ordinary events of the object still get their usual handling.
    bool event(QEvent *event) override
    {
        // The lambda looks through the top-level widgets anew on every call, so a window opened or
        // closed between two broadcasts needs no registering or unregistering here.
        return RelayBroadcast(this, event, [] {
                   QList<QObject *> windows;
                   for (QWidget *widget : QApplication::topLevelWidgets())
                       if (qobject_cast<TFSpecification *>(widget))
                           windows.append(widget);
                   return windows;
               })
               || QObject::event(event);
    }
};

// Stands for the link card: what it was opened with.
struct TCardCall
{
    QString alias;
    TFormParams params;
    bool withNode = false;
};
QList<TCardCall> cardCalls;

// Does its whole work in the constructor: it copies what the form was given into cardCalls and
// then asks to be deleted. A test can therefore check the alias and parameters of an opening
// without any real card, its database reads or its layout.
class TLinkCardStandIn : public TRForm
{
public:
    explicit TLinkCardStandIn(QWidget *parent = nullptr) : TRForm(parent)
    {
        // Parameters may be absent, in which case an empty list is recorded. They are copied, so
        // the record stays readable after the form has gone. The form is still under construction
        // here, hence deleteLater and not a direct delete.
        cardCalls.append({Alias(), Params() ? *Params() : TFormParams(), NodeValue().has_value()});
        deleteLater();
    }
    static TShowDecision ShowMode(const TResultCallback &) { return {true, smCreated}; }
};

class SpecWindowTest : public DemoDbTest
{
protected:
    void SetUp() override
    {
        DemoDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here; otherwise the code below would go on without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Constructed here and not with the fixture, because the connection string is wanted only
        // once the base SetUp has succeeded.
        m_program.emplace(connectionString());
        SetMainWindow(&relay);
        ClearTavrelForms();
        RegisterSpecificationWindows();
        // One registration serves three aliases, separated by semicolons in a single string. The
        // test that needs the real card clears the registry and registers again.
        RegisterTavrelForm<TLinkCardStandIn>(QStringLiteral("Новая деталь;Изменить деталь;Новая сборочная единица"));
        SetUnknownAliasNotice([](const QString &alias, QWidget *) { unknown.append(alias); });
        // Errors go to a list in place of a message shown to a user, which nobody could close in a
        // test run. TearDown fails the test if anything is left in that list.
        TFSpecification::SetErrorReport([](QWidget *, const QString &text) { errors.append(text); });
        // These three lists are static or global and outlive a fixture object, so entries of the
        // preceding test must be dropped before the new one counts its own.
        cardCalls.clear();
        unknown.clear();
        errors.clear();
        m_db = std::make_unique<TTestSession>(connectionString());
    }
    void TearDown() override
    {
        // Deleting one window could take another with it, so the windows are held by QPointer: it
        // turns null when its object dies, and deleting a null pointer does nothing.
        QList<QPointer<TFSpecification>> open;
        for (TFSpecification *window : windows())
            open.append(window);
        for (const QPointer<TFSpecification> &window : open)
            delete window.data();
        // The hooks are global and the tests install lambdas that capture their own locals by
        // reference. Those locals have ended by now, so the hooks are emptied before anything can
        // call them again. The windows are deleted earlier, while errors are still being
        // collected.
        TFSpecification::SetErrorReport({});
        TFSpecification::SetPreviewShow({});
        TFormSpecPreView::SetPrinterChooser({});
        SetMainWindow(nullptr);
        ClearTavrelForms();
        m_db.reset();
        m_program.reset();
        // Any error that a test did not expect fails it here. A test that provokes an error on
        // purpose must check it and clear the list before it ends.
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        DemoDbTest::TearDown();
    }

    TTestSession &db() { return *m_db; }

    // Counts hidden windows as well as visible ones, since topLevelWidgets() returns both. The
    // order of the result is not defined, so callers must not take the last element for the newest
    // window.
    static QList<TFSpecification *> windows()
    {
        QList<TFSpecification *> found;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<TFSpecification *>(widget))
                found.append(window);
        return found;
    }
    // Opens "Спецификация" as the tree or a list does and waits for its lists.
    TFSpecification *open(const TFormParams &params, const TIzdNode *item = nullptr)
    {
        // Nothing is returned by the opening call, so the new window is found as the one that was
        // not in the list before. This also works when windows on the same owner are already open.
        const QList<TFSpecification *> before = windows();
        const TTreeNodeValue node{{}, item ? *item : TIzdNode()};
        // Without an item a null node is passed, not an empty one, so that the window has to find
        // its owner in the parameters. The node is a local and ends when this function returns.
        OpenTavrelForm(QStringLiteral("Спецификация"), &params, item ? &node : nullptr);
        for (TFSpecification *window : windows())
            if (!before.contains(window)) {
                settle();
                return window;
            }
        // Null means that no new window appeared. Callers check for it before using the result.
        return nullptr;
    }
    // The specification of demo product 1, shown at 900 x 700.
    TFSpecification *openDemoProductShown()
    {
        TIzdNode product;
        product.Id = 1;
        product.TableName = QStringLiteral("Izdelie");
        // The parameters carry only the id; the table name comes from the node. This is the
        // opposite of openCE(), which gives both as parameters and no node.
        TFSpecification *window = open({NamedParam(QStringLiteral("id_item"), 1)}, &product);
        if (window) {
            // A fixed size and a shown window are needed by the tests that measure list heights,
            // ask whether headings are visible or click on rows.
            window->resize(900, 700);
            window->show();
            settle();
        }
        return window;
    }
    TFSpecification *openCE(int id)
    {
        return open({NamedParam(QStringLiteral("table"), QStringLiteral("CE")), NamedParam(QStringLiteral("id_item"), id)});
    }
    static void settle()
    {
        // Handling one event may post others, so the queue is run several times. No time is waited
        // for: this covers work already queued in the process, but not a change that has yet to
        // arrive through the journal, for which the tests use qWaitFor.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // "pos cipher name quantity" per row of a list.
    static QStringList rows(TFSpecification *window, TItemKind kind)
    {
        QStringList out;
        TODBCListView *list = window->List(SpecSectionIndex(kind));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = list->topLevelItem(i);
            // The four texts go into one arg() call, which replaces all markers in a single pass,
            // so a percent sign in a name cannot be taken for a marker. An entry without a cipher
            // leaves its field empty, as in "6||Кольцо 050-058-46-2-2 ГОСТ 9833-73|1".
            out.append(QStringLiteral("%1|%2|%3|%4").arg(item->text(2), item->text(3), item->text(4), item->text(5)));
        }
        return out;
    }
    static void selectRow(TFSpecification *window, TItemKind kind, const QString &cipherOrName)
    {
        TODBCListView *list = window->List(SpecSectionIndex(kind));
        // The commands act on the active list, so selecting a row is not enough: the list gets the
        // focus first, and a following Execute() then works on this row.
        list->setFocus();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = list->topLevelItem(i);
            // Either column will do, because standard parts and materials have no cipher and can
            // be found only by name. The first match wins when an item has several rows.
            if (item->text(3) == cipherOrName || item->text(4) == cipherOrName) {
                list->setCurrentItem(item);
                item->setSelected(true);
                return;
            }
        }
        // This failure does not stop the test. The caller goes on with whatever was selected
        // before, so later failures in the same test may be mere consequences of this one.
        ADD_FAILURE() << "no row " << cipherOrName.toStdString();
    }
    int linkId(const QString &table, int parent, int child)
    {
        // The same child may be linked to a parent more than once; MIN reduces that to one value,
        // the lowest link id.
        return db().intValue(QStringLiteral("SELECT MIN(id) FROM %1 WHERE id_parent = %2 AND id_child = %3")
                                 .arg(table)
                                 .arg(parent)
                                 .arg(child));
    }

    // The link record of the sealing ring (detail 3) in unit 2, loaded as the
    // link card loads it.
    std::unique_ptr<TDependent> ringLink(int link)
    {
        // The record receives the address of this node and is returned to the caller, so the node
        // has to outlive the function. That is why it is a member of the fixture and not a local.
        // A second call would refill the same node.
        m_unit.Id = 2;
        m_unit.TableName = QStringLiteral("CE");
        auto record = std::make_unique<TDependent>(connectionString(), Schema::KindCode(TItemKind::Detailes));
        record->SetParentNode(&m_unit);
        // The item's id has to be set before Load() is called. The id of the link is a separate
        // number and is given last; it tells which of several links between unit 2 and detail 3 is
        // meant.
        record->id.SetValue(3);
        record->Load();
        record->SetLinkId(link);
        return record;
    }

    TRelay relay;
    TIzdNode m_unit;
    // Static, because the callbacks installed in SetUp capture nothing and could not reach
    // ordinary members.
    static inline QStringList unknown;
    static inline QStringList errors;

private:
    // Optional, so that its life runs from SetUp to TearDown and not with the fixture object:
    // TearDown ends it after the windows and the test's own session are gone, but before the base
    // class tidies up.
    std::optional<TProgramSession> m_program;
    std::unique_ptr<TTestSession> m_db;
};

} // namespace

TEST_P(SpecWindowTest, ListsOfADemoAssemblyUnitStandInSectionAndPositionOrder)
{
    TFSpecification *window = openCE(2);
    ASSERT_NE(window, nullptr);
    // Cyrillic throughout (the program once wrote the "с" of "сборочной" as a Latin "c").
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Спецификация сборочной единицы ВТР.111.000 Корпус насоса"));
    // Comparing the titles would already catch a Latin letter, but the two alphabets look alike in
    // a failure message; this check names the cause.
    EXPECT_FALSE(window->windowTitle().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))));
    EXPECT_EQ(rows(window, TItemKind::Documents), QStringList{QStringLiteral("0|ВТР.111.000СБ|Сборочный чертеж|1")});
    EXPECT_EQ(rows(window, TItemKind::CE), QStringList{QStringLiteral("1|ВТР.111.100|Уплотнение торцовое|1")});
    // The rows are expected by position, 2 to 5. The numbering runs on across the lists: the unit
    // has position 1, the details 2 to 5, the standard part 6 and the material 7.
    EXPECT_EQ(rows(window, TItemKind::Detailes),
              (QStringList{QStringLiteral("2|ВТР.111.001|Корпус спиральный|1"), QStringLiteral("3|ВТР.111.002|Крышка корпуса|1"),
                           QStringLiteral("4|ВТР.111.003|Кольцо уплотняющее|1"), QStringLiteral("5|ВТР.111.004|Прокладка|1")}));
    EXPECT_EQ(rows(window, TItemKind::Standartes), QStringList{QStringLiteral("6||Кольцо 050-058-46-2-2 ГОСТ 9833-73|1")});
    EXPECT_EQ(rows(window, TItemKind::Materiales), QStringList{QStringLiteral("7||Паронит ПОН-Б 2 ГОСТ 481-80|1")});
    EXPECT_TRUE(rows(window, TItemKind::Shoping).isEmpty());

    TSpecification spec;
    window->Assemble(spec);
    EXPECT_EQ(spec.Cipher, QStringLiteral("ВТР.111.000"));
    // The lists above hold 1 + 1 + 4 + 1 + 1 = 8 entries in five sections. With a heading for each
    // of the five, that makes 13; the empty purchased section adds nothing.
    EXPECT_EQ(spec.RowCount(), 13);

    // From a tree node of a product; and any table but Izdelie is a unit.
    TIzdNode product;
    product.Id = 1;
    product.TableName = QStringLiteral("Izdelie");
    // No table parameter is given here, so the title can say "изделия" only if the table was taken
    // from the node.
    TFSpecification *productWindow = open({NamedParam(QStringLiteral("id_item"), 1)}, &product);
    ASSERT_NE(productWindow, nullptr);
    EXPECT_EQ(productWindow->windowTitle(),
              QStringLiteral("Спецификация изделия ВТР.100.000 Агрегат электронасосный АЭН 50-32-160"));
    EXPECT_EQ(rows(productWindow, TItemKind::Shoping).size(), 1);
    TFSpecification *other = open({NamedParam(QStringLiteral("table"), QStringLiteral("Detailes")),
                                   NamedParam(QStringLiteral("id_item"), 2)});
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->OwnerKind(), TItemKind::CE);
    // Four details are what unit 2 holds, so the id was looked up among the units although the
    // table parameter named the details.
    EXPECT_EQ(rows(other, TItemKind::Detailes).size(), 4);
}

TEST_P(SpecWindowTest, AnEntryChangedThroughTheLinkCardShowsAfterTheAncestorsNotification)
{
    TFSpecification *window = openCE(2);
    ASSERT_NE(window, nullptr);
    selectRow(window, TItemKind::Detailes, QStringLiteral("ВТР.111.003"));
    window->Execute(TSpecCommand::cardUpdate);
    ASSERT_EQ(cardCalls.size(), 1);
    // A copy, not a reference: a second card is opened later in this test, and appending to the
    // list may move its elements.
    const TCardCall call = cardCalls.first();
    EXPECT_EQ(call.alias, QStringLiteral("Изменить деталь"));
    const int link = linkId(QStringLiteral("CE_Detailes_tree"), 2, 3);
    // The first three parameters are the path from the owner upwards: unit 2 lies in unit 1, which
    // lies in product 1. After them come the selected item and its link. The path is needed later,
    // to announce the change to every window of an ancestor.
    EXPECT_EQ(call.params, (TFormParams{{QStringLiteral("CE"), 2}, {QStringLiteral("CE"), 1}, {QStringLiteral("Izdelie"), 1},
                                        NamedParam(QStringLiteral("id_item"), 3), NamedParam(QStringLiteral("id_tree"), link)}));

    // What the link card does on "Изменить": the link record writes and announces.
    const std::unique_ptr<TDependent> record = ringLink(link);
    record->quantity.SetValue(5);
    record->zone.SetValue(QStringLiteral("A2"));
    // Only the first three parameters form the path; id_item and id_tree behind them must not be
    // announced as ancestors.
    record->SetPathList(call.params.mid(0, 3));
    record->Update();
    settle();
    const QStringList details = rows(window, TItemKind::Detailes);
    ASSERT_EQ(details.size(), 4);
    // The row keeps position 4 but now stands after position 5, because an update removes the
    // item's rows and adds its current ones at the end. Only a full read puts the list back in
    // order.
    EXPECT_EQ(details.last(), QStringLiteral("4|ВТР.111.003|Кольцо уплотняющее|5")) << "appended at the end until re-read";
    // The zone is not among the columns that rows() returns, so it is read from the list item
    // itself through RowOf().
    EXPECT_EQ(TFSpecification::RowOf(window->List(SpecSectionIndex(TItemKind::Detailes))->topLevelItem(3)).Zone,
              QStringLiteral("A2"));

    // Two links to one child are two rows after a change.
    db().exec(QStringLiteral("INSERT INTO CE_Detailes_tree (id_parent, id_child, num, zone, position) VALUES (2, 3, 2, '', 9)"));
    // The link inserted just above by plain SQL announced nothing. It appears because the update
    // of the first link makes the window read all rows of detail 3 in this unit, not just the link
    // that changed.
    record->quantity.SetValue(6);
    record->Update();
    settle();
    EXPECT_EQ(rows(window, TItemKind::Detailes).filter(QStringLiteral("ВТР.111.003")),
              (QStringList{QStringLiteral("4|ВТР.111.003|Кольцо уплотняющее|6"), QStringLiteral("9|ВТР.111.003|Кольцо уплотняющее|2")}));

    // A notification whose path does not name the owner changes nothing yet:
    // another unit, nor another kind's item with the owner's id.
    record->quantity.SetValue(7);
    // The database holds 7 after this update, yet the window must go on showing 6, since the path
    // names unit 12 alone. The loop that follows does the same with id 2 under two other tables,
    // so the table and the id must both match.
    record->SetPathList({{QStringLiteral("CE"), 12}});
    record->Update();
    settle();
    EXPECT_FALSE(rows(window, TItemKind::Detailes).join(u'\n').contains(QStringLiteral("|7")));
    for (const QString &kind : {QStringLiteral("Izdelie"), QStringLiteral("Detailes")}) {
        const TPathList sameId{{kind, 2}};
        // The path is passed by its address, so the list has to stay alive for the whole call.
        SendNotification(Msg::PathChanged, PointerParam(&sameId));
        settle();
        EXPECT_FALSE(rows(window, TItemKind::Detailes).join(u'\n').contains(QStringLiteral("|7"))) << kind.toStdString();
    }
    // Named, every row of the item is replaced by its current rows, both
    // links of it shown before included.
    const TPathList path{{QStringLiteral("CE"), 2}};
    // Only the path is sent this time, with no new word about detail 3. The quantity 7 can show up
    // only if the window has remembered the changed item from the earlier notifications, so
    // unmatched paths must not make it forget.
    SendNotification(Msg::PathChanged, PointerParam(&path));
    settle();
    EXPECT_EQ(rows(window, TItemKind::Detailes).filter(QStringLiteral("ВТР.111.003")),
              (QStringList{QStringLiteral("4|ВТР.111.003|Кольцо уплотняющее|7"), QStringLiteral("9|ВТР.111.003|Кольцо уплотняющее|2")}));

    // Adding opens the link card for the active list.
    window->List(SpecSectionIndex(TItemKind::Detailes))->setFocus();
    window->Execute(TSpecCommand::cardAddNew);
    ASSERT_EQ(cardCalls.size(), 2);
    EXPECT_EQ(cardCalls[1].alias, QStringLiteral("Новая деталь"));
    // A new entry has no item and no link yet, so only the three steps of the path are passed.
    EXPECT_EQ(cardCalls[1].params.size(), 3);
}

// Another program changes a quantity and adds a link: the journal brings
// both, with the notifications its own writes would have sent.
TEST_P(SpecWindowTest, AnotherProgramsChangesReachTheListsByItself)
{
    TFSpecification *window = openCE(2);
    ASSERT_NE(window, nullptr);
    TJournalFollower follower(connectionString(), QStringLiteral("program A"));
    follower.OnEntry = AnnounceJournalEntry;
    // The follower is started before the changes below are made, so that they are new to it.
    ASSERT_TRUE(follower.Start());
    const int link = linkId(QStringLiteral("CE_Detailes_tree"), 2, 3);
    SetMainWindow(nullptr); // program B's notifications stay in program B
    const std::unique_ptr<TDependent> record = ringLink(link);
    record->quantity.SetValue(8);
    record->Update();
    const int added = AddLink(QStringLiteral("CE_Standartes_tree"), 2, 1, 0, QString(), QStringLiteral("3"));
    // The relay has to be back before the event loop runs again: what the follower announces goes
    // to the main window, and without one the open window would never hear of it.
    SetMainWindow(&relay);
    ASSERT_GT(added, 0);
    // qWaitFor runs the event loop while it waits, which the follower needs to do its work, and
    // returns as soon as the row shows 8. The full ten seconds pass only in a failing run.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return rows(window, TItemKind::Detailes).join(u'\n').contains(QStringLiteral("|Кольцо уплотняющее|8")); },
        kArrival))
        << rows(window, TItemKind::Detailes).join(u'\n').toStdString();
    // The expected number is taken from the database and not written down, so the test does not
    // depend on how many standard parts the demo unit had before the link was added.
    const int standards = db().intValue(QStringLiteral("SELECT COUNT(*) FROM CE_Standartes_tree WHERE id_parent = 2"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows(window, TItemKind::Standartes).size() == standards; }, kArrival))
        << rows(window, TItemKind::Standartes).join(u'\n').toStdString();
}

TEST_P(SpecWindowTest, TheLinkCardOpenedFromTheWindowChangesAnEntry)
{
    ClearTavrelForms();
    RegisterCardWindows();
    RegisterSpecificationWindows();
    // Errors of the card join the same list as those of the window, so TearDown reports them too.
    SetCardErrorReporter([](QWidget *, const QString &text) { errors.append(text); });
    TFSpecification *window = openCE(2);
    ASSERT_NE(window, nullptr);
    selectRow(window, TItemKind::Detailes, QStringLiteral("ВТР.111.002"));
    window->Execute(TSpecCommand::cardUpdate);
    settle();
    TFCardArticle *card = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<TFCardArticle *>(widget))
            card = found;
    // The card was opened by a command and not by the test, so it is looked up among the top-level
    // widgets. Without this check the lines below would use a null pointer.
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), QStringLiteral("Изменить деталь"));
    EXPECT_EQ(card->EditCipher->text(), QStringLiteral("ВТР.111.002"));
    card->SENum->setValue(4);
    // Takes the whole way in one process: the card writes the link, its notification goes through
    // the relay, and the window reads the rows again. The checks below look at both ends, the
    // stored number and the row shown.
    card->Execute(TCardCommand::Update);
    settle();
    EXPECT_EQ(db().value(QStringLiteral("SELECT num FROM CE_Detailes_tree WHERE id_parent = 2 AND id_child = 2")),
              QStringLiteral("4"));
    EXPECT_TRUE(rows(window, TItemKind::Detailes).contains(QStringLiteral("3|ВТР.111.002|Крышка корпуса|4")))
        << rows(window, TItemKind::Detailes).join(u'\n').toStdString();
    // The card is closed here because TearDown deletes specification windows only.
    card->Execute(TCardCommand::Exit);
    settle();
    SetCardErrorReporter({});
}

TEST_P(SpecWindowTest, TheListsOfAProductFollowChangesAndOnlyItsOwnDeletionClosesIt)
{
    TFSpecification *window = open({NamedParam(QStringLiteral("table"), QStringLiteral("Izdelie")),
                                    NamedParam(QStringLiteral("id_item"), 1)});
    ASSERT_NE(window, nullptr);
    db().exec(QStringLiteral("UPDATE Izdelie_Detailes_tree SET num = 3 WHERE id_parent = 1 AND id_child = 43"));
    const TPathList path{{QStringLiteral("Izdelie"), 1}};
    // Plain SQL announces nothing, so the two notifications are sent by hand, in the order the
    // window relies on: first which item changed, then the path that tells whose specification it
    // concerns.
    SendNotification(Msg::DetailesLinkUpdated, 43);
    SendNotification(Msg::PathChanged, PointerParam(&path));
    settle();
    // Field 3, counted from zero, is the quantity. value(0) gives an empty string for an empty
    // list, so a missing row fails the comparison and does not crash.
    EXPECT_EQ(rows(window, TItemKind::Detailes).value(0).section(u'|', 3), QStringLiteral("3"));

    // Another product's deletion is not a closing.
    SendNotification(Msg::IzdelieDeleted, 2);
    SendNotification(Msg::PathChanged, PointerParam(&path));
    settle();
    EXPECT_TRUE(windows().contains(window));
    SendNotification(Msg::IzdelieDeleted, 1);
    SendNotification(Msg::PathChanged, PointerParam(&path));
    settle();
    // Only pointer values are compared here. The window may already be destroyed, so it must not
    // be used for anything else from this point on.
    EXPECT_FALSE(windows().contains(window));
}

// A card that changes the owner itself sends only the kind's change
// notification, never an ancestors notification: the window starts again at
// once. "Перечитать спецификацию" reads the owner again as well as its lists.
TEST_P(SpecWindowTest, TheWindowFollowsAChangeOfItsOwnerAndRereadingReadsTheOwnerAgain)
{
    TFSpecification *product = open({NamedParam(QStringLiteral("table"), QStringLiteral("Izdelie")),
                                     NamedParam(QStringLiteral("id_item"), 1)});
    TFSpecification *unit = openCE(2);
    ASSERT_TRUE(product && unit);
    const QString unitCaption = unit->windowTitle();

    // Changes the item as a card would, through its record, so that Update() sends the
    // notification itself. settle() then gives the windows time to start again before the checks.
    const auto rename = [&](TItemKind kind, int id, const QString &name) {
        std::unique_ptr<TIzdCustom> record = MakeItemOne(kind, connectionString());
        record->id.Assign(id);
        record->Load();
        record->named.SetValue(name);
        record->Update();
        settle();
    };
    const auto assembledName = [](TFSpecification *window) {
        TSpecification spec;
        window->Assemble(spec);
        return spec.Name;
    };
    rename(TItemKind::Izdelie, 1, QStringLiteral("Агрегат переименованный"));
    // The expected title is built by SpecCaption() from the new name and the old cipher, so the
    // wording of titles is checked elsewhere, in the first test, and only the data here.
    EXPECT_EQ(product->windowTitle(), SpecCaption(TItemKind::Izdelie, QStringLiteral("ВТР.100.000"),
                                                  QStringLiteral("Агрегат переименованный")));
    EXPECT_EQ(assembledName(product), QStringLiteral("Агрегат переименованный"));
    EXPECT_EQ(rows(product, TItemKind::Shoping).size(), 1) << "the lists are read again too";
    EXPECT_EQ(unit->windowTitle(), unitCaption) << "another owner's window stays";

    rename(TItemKind::CE, 2, QStringLiteral("Корпус новый"));
    EXPECT_EQ(unit->windowTitle(), SpecCaption(TItemKind::CE, QStringLiteral("ВТР.111.000"), QStringLiteral("Корпус новый")));
    EXPECT_EQ(rows(unit, TItemKind::Detailes).size(), 4);

    // Changed behind the window's back: rereading shows it.
    db().exec(QStringLiteral("UPDATE Izdelie SET cipher = 'ВТР.101.000', named = 'Агрегат другой' WHERE id = 1"));
    // The change was made by plain SQL, so no notification can have told the window. There is no
    // settle() after the command: the owner must have been read by the time Execute() returns.
    product->Execute(TSpecCommand::RefreshCards);
    EXPECT_EQ(product->windowTitle(),
              SpecCaption(TItemKind::Izdelie, QStringLiteral("ВТР.101.000"), QStringLiteral("Агрегат другой")));
    TSpecification spec;
    product->Assemble(spec);
    EXPECT_EQ(spec.Cipher, QStringLiteral("ВТР.101.000"));
    EXPECT_EQ(spec.Name, QStringLiteral("Агрегат другой"));
}

TEST_P(SpecWindowTest, DeletingAnEntryRemovesItsLinkOrTheItem)
{
    // Two windows on unit 2 and one on unit 12 tell the two kinds of deletion apart: removing a
    // link must reach the first two and leave the third alone, removing the item must reach all
    // that show it.
    TFSpecification *unit = openCE(2);
    TFSpecification *sameUnit = openCE(2);
    TFSpecification *otherUnit = openCE(12); // also holds detail 4, the gasket
    ASSERT_TRUE(unit && sameUnit && otherUnit);

    // Only from this specification: the link goes, the item stays elsewhere.
    bool asked = false;
    {
        // The watcher has to exist before the command runs, because the question is modal and
        // Execute() does not return until it is answered. The block around it ends the watcher
        // before the next one, with a different answer, is set up.
        TModalWatcher watcher([&](QWidget *modal) {
            auto *dialog = qobject_cast<TFAskToDel *>(modal);
            ASSERT_NE(dialog, nullptr);
            // The checks in this callback count for nothing if no dialog appears; the flag turns
            // that case into a failure.
            asked = true;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Удаление детали"));
            EXPECT_EQ(dialog->QuestionBox()->toPlainText(), QStringLiteral("Удалить ВТР.111.004 Прокладка ?"));
            // The box is ticked when the question opens, so simply agreeing removes the link and
            // keeps the item.
            EXPECT_TRUE(dialog->OnlyFromSpecification());
            dialog->accept();
        });
        selectRow(unit, TItemKind::Detailes, QStringLiteral("ВТР.111.004"));
        unit->Execute(TSpecCommand::cardDelite);
        settle();
    }
    EXPECT_TRUE(asked);
    // Three things are checked together: the link is gone, detail 4 itself remains, and the list
    // has gone from four rows to three. Unit 12 keeps its row, as its own link was not touched.
    EXPECT_EQ(db().intValue(QStringLiteral("SELECT COUNT(*) FROM CE_Detailes_tree WHERE id_parent = 2 AND id_child = 4")), 0);
    EXPECT_EQ(db().intValue(QStringLiteral("SELECT COUNT(*) FROM Detailes WHERE id = 4")), 1);
    EXPECT_EQ(rows(unit, TItemKind::Detailes).size(), 3);
    EXPECT_EQ(rows(sameUnit, TItemKind::Detailes).size(), 3) << "the other window of the owner follows";
    EXPECT_EQ(rows(otherUnit, TItemKind::Detailes).filter(QStringLiteral("ВТР.111.004")).size(), 1);

    // The item itself: every window drops its rows at once.
    {
        TModalWatcher watcher([&](QWidget *modal) {
            auto *dialog = qobject_cast<TFAskToDel *>(modal);
            ASSERT_NE(dialog, nullptr);
            // Without the tick the item itself is deleted, and with it the row in unit 12, from
            // where the command is given this time.
            dialog->OnlyFromSpecificationBox()->setChecked(false);
            dialog->accept();
        });
        selectRow(otherUnit, TItemKind::Detailes, QStringLiteral("ВТР.111.004"));
        otherUnit->Execute(TSpecCommand::cardDelite);
        settle();
    }
    EXPECT_EQ(db().intValue(QStringLiteral("SELECT COUNT(*) FROM Detailes WHERE id = 4")), 0);
    EXPECT_TRUE(rows(otherUnit, TItemKind::Detailes).filter(QStringLiteral("ВТР.111.004")).isEmpty());

    // A purchased item of a product: its row goes though no notification names it.
    TFSpecification *station = open({NamedParam(QStringLiteral("table"), QStringLiteral("Izdelie")),
                                     NamedParam(QStringLiteral("id_item"), 3)});
    ASSERT_NE(station, nullptr);
    // The number is taken before the deletion, and the check afterwards expects exactly one less.
    const int purchased = int(rows(station, TItemKind::Shoping).size());
    {
        TModalWatcher watcher([](QWidget *modal) { qobject_cast<QDialog *>(modal)->accept(); });
        selectRow(station, TItemKind::Shoping, QStringLiteral("РД-2Р"));
        station->Execute(TSpecCommand::cardDelite);
        settle();
    }
    EXPECT_EQ(rows(station, TItemKind::Shoping).size(), purchased - 1);
    EXPECT_EQ(db().intValue(QStringLiteral("SELECT COUNT(*) FROM Izdelie_Shoping_tree WHERE id_parent = 3 AND id_child = 6")), 0);

    // "Нет" deletes nothing.
    {
        TModalWatcher watcher([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
        selectRow(unit, TItemKind::Detailes, QStringLiteral("ВТР.111.001"));
        unit->Execute(TSpecCommand::cardDelite);
        settle();
    }
    // Still the three rows left by the first deletion: the refused question changed neither the
    // list nor the count.
    EXPECT_EQ(rows(unit, TItemKind::Detailes).size(), 3);
}

TEST_P(SpecWindowTest, SpecificationOfTheSelectedUnitAndNoReadingCommandsDuringARead)
{
    TFSpecification *window = openCE(1);
    ASSERT_NE(window, nullptr);
    // A row selected in another list is never taken for the unit.
    selectRow(window, TItemKind::Standartes, QStringLiteral("Шпилька М12-6gx45.58.019 ГОСТ 22032-76"));
    // Both lists now have a selected row, so what the command does can depend only on which list
    // is active.
    selectRow(window, TItemKind::CE, QStringLiteral("ВТР.112.000"));
    window->List(SpecSectionIndex(TItemKind::Standartes))->setFocus();
    QCoreApplication::processEvents();
    window->Execute(TSpecCommand::GetSpecification);
    EXPECT_EQ(windows().size(), 1) << "only from the assembly unit list";
    window->List(SpecSectionIndex(TItemKind::CE))->setFocus();
    window->Execute(TSpecCommand::GetSpecification);
    settle();
    ASSERT_EQ(windows().size(), 2);
    // The order of the windows is not defined, so the new one is found by comparing with the known
    // one.
    TFSpecification *opened = windows().first() == window ? windows().last() : windows().first();
    EXPECT_EQ(opened->OwnerId(), 5);
    EXPECT_EQ(opened->windowTitle(), SpecCaption(TItemKind::CE, QStringLiteral("ВТР.112.000"), QStringLiteral("Ротор")));

    // While a list is read the reading and printing commands wait.
    bool checked = false;
    // The timer fires when events are next processed, which happens inside the read started by
    // Execute() below. If the read stopped processing events, the lambda would not run in time and
    // the check of the flag would fail.
    QTimer::singleShot(0, window, [&] {
        checked = true;
        EXPECT_TRUE(window->Reading());
        for (TSpecCommand command : {TSpecCommand::RefreshCards, TSpecCommand::PrintPreView, TSpecCommand::cardDelite,
                                     TSpecCommand::GetSpecification})
            EXPECT_FALSE(window->Action(command)->isEnabled()) << SpecCommandInfo(command).Name;
        // Closing stays possible during a read, unlike the four commands above.
        EXPECT_TRUE(window->Action(TSpecCommand::cardExit)->isEnabled());
    });
    window->Execute(TSpecCommand::RefreshCards);
    EXPECT_TRUE(checked);
    // Execute() returns only when the read is over, so the commands must be enabled again without
    // any settle().
    EXPECT_FALSE(window->Reading());
    EXPECT_TRUE(window->Action(TSpecCommand::PrintPreView)->isEnabled());
}

TEST_P(SpecWindowTest, PreviewPagesPrintsAsOneJobAndSavesPdf)
{
    if (PopplerTool("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    // 59 rows: 3 headings, 52 details, a standard part and a material
    // whose names take two rows each.
    const int unit = db().intValue(QStringLiteral("SELECT MAX(id) FROM CE")) + 1;
    db().exec(QStringLiteral("INSERT INTO CE (id, cipher, named) VALUES (%1, 'ВТР.800.000', 'Стенд')").arg(unit));
    // Details 1 to 40 are used in turn: row 40 takes detail 40, row 41 starts again with detail 1
    // and row 52 takes detail 12. Twelve details therefore appear twice, told apart by position.
    for (int i = 1; i <= 52; ++i)
        db().exec(QStringLiteral("INSERT INTO CE_Detailes_tree (id_parent, id_child, num, zone, position) VALUES (%1, %2, %3, '', %4)")
                      .arg(unit)
                      .arg((i - 1) % 40 + 1)
                      .arg(i)
                      .arg(i));
    db().exec(QStringLiteral("INSERT INTO CE_Standartes_tree (id_parent, id_child, num, zone, position) VALUES (%1, 1, 2, '', 60)").arg(unit));
    db().exec(QStringLiteral("INSERT INTO CE_Materiales_tree (id_parent, id_child, num, zone, position) VALUES (%1, 1, 1, '', 61)").arg(unit));
    TFSpecification *window = openCE(unit);
    ASSERT_NE(window, nullptr);

    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
    // Takes the place of the print dialog. Every print in this test goes to the same file, so each
    // check of the file must come before the next print overwrites it.
    TFormSpecPreView::SetPrinterChooser([&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        printer.setPageSize(QPageSize(QPageSize::A3)); // the sheets are A4 whatever the printer's paper
        return true;
    });
    TFormSpecPreView::SetPdfFileChooser([&](QWidget *, const QString &suggested) {
        EXPECT_TRUE(suggested.endsWith(QStringLiteral("ВТР.800.000.pdf"))) << suggested.toStdString();
        return saved;
    });
    bool shown = false;
    // Called with the ready preview in place of showing it, so the checks run inside Execute().
    // The flag proves that they ran at all.
    TFSpecification::SetPreviewShow([&](TFormSpecPreView &preview) {
        shown = true;
        EXPECT_EQ(preview.windowTitle(), window->windowTitle() + QStringLiteral(" (Печать)"));
        TSpecificPreView *sheet = preview.SpecPreView();
        preview.SizeBox()->setCurrentText(QStringLiteral("100%"));
        EXPECT_EQ(sheet->size(), QSize(604, 854));
        EXPECT_EQ(sheet->SheetCount(), 2);
        EXPECT_EQ(preview.PagesBox()->text(), QStringLiteral("2"));
        EXPECT_EQ(preview.PageBox()->maximum(), 2);
        preview.PageBox()->setValue(2);
        EXPECT_EQ(sheet->CurrentPage(), 2);

        preview.Execute(TFormSpecPreView::SendToPrint);
        EXPECT_EQ(PdfPageCount(printed), 2) << "one job, a page per sheet";
        const QImage page = PdfPageImage(printed, 1, 72);
        // At 72 dots per inch a pixel is 25.4 / 72 mm wide. A4 gives about 595 pixels, or 210 mm;
        // the A3 paper set in the chooser would give 297 mm and fail.
        EXPECT_NEAR(page.width() * 25.4 / 72, 210, 1);
        preview.Execute(TFormSpecPreView::PrintCurrent);
        // The file now holds one page where the preceding print left two, so only the sheet chosen
        // in the page box was printed.
        EXPECT_EQ(PdfPageCount(printed), 1);
        EXPECT_TRUE(PdfText(printed).contains(QStringLiteral("Лист")));

        // A larger row shift recounts the sheets and the boxes follow.
        preview.ShiftBox()->setValue(200); // 28 - 8 = 20 and 23 rows
        // The first two sheets take 20 + 23 = 43 of the 59 rows, and the remaining 16 need a
        // third.
        EXPECT_EQ(sheet->SheetCount(), 3);
        EXPECT_EQ(preview.PagesBox()->text(), QStringLiteral("3"));
        EXPECT_EQ(preview.PageBox()->maximum(), 3);
        EXPECT_EQ(StoredRowShift(), 200);
        // Puts the layout back to two sheets for the PDF saved below. The shift is stored with
        // each change, so this also keeps 200 from reaching the next test.
        preview.ShiftBox()->setValue(0);
        EXPECT_EQ(sheet->SheetCount(), 2);

        preview.Execute(TFormSpecPreView::SaveToPdf);
        EXPECT_EQ(PdfPageCount(saved), 2);
    });
    window->Execute(TSpecCommand::PrintPreView);
    EXPECT_TRUE(shown);

    // The main window's blank sheets.
    const QString blank = dir.filePath(QStringLiteral("blank.pdf"));
    TFormSpecPreView::SetPrinterChooser([&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(blank);
        return true;
    });
    ASSERT_TRUE(BlankSheetPrinter());
    // The flag chooses between the two blank sheets: with false the page lacks the word "Разраб.",
    // with true it has it. Both calls print to the same file, hence the check between them.
    BlankSheetPrinter()(false, nullptr);
    EXPECT_EQ(PdfPageCount(blank), 1);
    EXPECT_FALSE(PdfText(blank).contains(QStringLiteral("Разраб.")));
    BlankSheetPrinter()(true, nullptr);
    EXPECT_TRUE(PdfText(blank).contains(QStringLiteral("Разраб.")));
}

// The box and the sheets use one shift: a stored value outside the offered
// range is brought into it as it is read.
TEST_P(SpecWindowTest, AStoredRowShiftOutsideTheRangeIsClampedOnReading)
{
    TFSpecification *window = openCE(2);
    ASSERT_NE(window, nullptr);
    // Three cases: 2000 lies above the range and becomes 500, -2000 lies below it and becomes the
    // lowest shift, and -3 lies within it and must come through unchanged.
    for (const auto &[stored, used] : {std::pair{2000, 500}, std::pair{-2000, TSpecSheets::LowestScreenRowShift()},
                                       std::pair{-3, -3}}) {
        // Written straight to the settings, because the box would not accept a value outside its
        // range.
        StoreRowShift(stored);
        bool shown = false;
        TFSpecification::SetPreviewShow([&](TFormSpecPreView &preview) {
            shown = true;
            EXPECT_EQ(preview.ShiftBox()->value(), used) << stored;
            EXPECT_EQ(preview.SpecPreView()->RowShift(), used) << stored;
            EXPECT_EQ(preview.ShiftBox()->minimum(), TSpecSheets::LowestScreenRowShift());
            EXPECT_EQ(preview.ShiftBox()->maximum(), 500);
        });
        window->Execute(TSpecCommand::PrintPreView);
        EXPECT_TRUE(shown);
    }
    // The shift is kept in the settings and would move the rows in later tests, so it is set back
    // to zero.
    StoreRowShift(0);
}

// The preview shows a whole sheet at any window size, zooms to the width or
// the page, opens at the size it was left at, prints to a file named by the
// whole cipher, and its title block carries the signers (the placeholder
// person as no one).
TEST_P(SpecWindowTest, ThePreviewFitsTheSheetKeepsItsSizeAndPrintsTheSigners)
{
    db().exec(QStringLiteral("UPDATE Peoples SET f_name = '—', l_name = '', s_name = '' "
                             "WHERE id = (SELECT supervisor FROM CE WHERE id = 2)"));
    // A size left by an earlier preview would decide how this one opens. With the entry emptied,
    // the first opening shows the default size.
    TTavrelSettings::WriteValue(TTavrelSettings::kTavrelKey, QStringLiteral("SpecPreviewSize"), QString());
    TFSpecification *window = openCE(2); // its approver made the placeholder
    ASSERT_NE(window, nullptr);
    TSpecification spec;
    window->Assemble(spec);
    EXPECT_EQ(spec.Author, QStringLiteral("Попов Д. А."));
    EXPECT_EQ(spec.Auditor, QStringLiteral("Васильев И. М."));
    EXPECT_EQ(spec.Checker, QStringLiteral("Морозова О. С."));
    EXPECT_EQ(spec.Supervisor, QString()) << "the placeholder person signs nothing";

    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    // The preview has already suggested a file name when the chooser is called; the whole cipher,
    // with its dots, must stand before the extension. The name is then replaced by one in the
    // temporary folder, and its .pdf ending makes QPrinter write a PDF.
    TFormSpecPreView::SetPrinterChooser([&](QPrinter &printer, QWidget *) {
        EXPECT_TRUE(printer.outputFileName().endsWith(QStringLiteral("/ВТР.111.000.pdf"))) << printer.outputFileName().toStdString();
        printer.setOutputFileName(printed);
        return true;
    });
    // Compares the sheet with the visible part of the scroll area, which excludes scroll bars and
    // frame. It reports the sizes itself, because the callers' checks would only say true or
    // false.
    const auto fits = [](TFormSpecPreView &preview) {
        const QScrollArea *area = preview.findChild<QScrollArea *>();
        const QSize room = area->viewport()->size();
        const QSize sheet = preview.SpecPreView()->size();
        if (sheet.width() > room.width() || sheet.height() > room.height())
            ADD_FAILURE() << "sheet " << sheet.width() << "x" << sheet.height() << " in " << room.width() << "x"
                          << room.height() << " of " << preview.width() << "x" << preview.height();
        return sheet.width() <= room.width() && sheet.height() <= room.height();
    };
    QSize left;
    TFSpecification::SetPreviewShow([&](TFormSpecPreView &preview) {
        preview.show();
        settle();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_EQ(preview.SizeBox()->currentText(), QStringLiteral("по странице"));
        EXPECT_TRUE(fits(preview)) << "a whole sheet at the opening size";
        // Opened at the size of a whole sheet at 100 % where the screen has room for it.
        EXPECT_GE(preview.width(), std::min(604, screen.width()));
        // On a low screen the window cannot have the height of a whole sheet, so the sheet's
        // height is checked only when the window was not limited by the screen.
        if (preview.height() < screen.height()) {
            EXPECT_GE(preview.SpecPreView()->height(), 850);
        }
        // Pictures are saved only when this variable names a folder; an ordinary run writes none.
        const QString shots = qEnvironmentVariable("TAVREL_SHOT_DIR");
        if (!shots.isEmpty())
            preview.grab().save(shots + QStringLiteral("/spec-preview.png"));
        preview.resize(600, 450);
        settle();
        EXPECT_TRUE(fits(preview)) << "a whole sheet in a small window too";
        preview.SizeBox()->setCurrentText(QStringLiteral("по ширине"));
        settle();
        const int room = preview.findChild<QScrollArea *>()->viewport()->width();
        EXPECT_LE(preview.SpecPreView()->width(), room);
        // The upper bound keeps a horizontal scroll bar away, the lower one makes sure that the
        // width is really used. Twelve pixels are left for margins.
        EXPECT_GE(preview.SpecPreView()->width(), room - 12);
        preview.SizeBox()->setCurrentText(QStringLiteral("100%"));
        EXPECT_EQ(preview.SpecPreView()->size(), QSize(604, 854));

        preview.Execute(TFormSpecPreView::PrintCurrent);
        const QString text = PdfText(printed).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("Попов Д. А."))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Морозова О. С.")));
        EXPECT_FALSE(text.contains(QStringLiteral("—")));
        // Taken before the preview is closed, as the size it should open with next time.
        left = preview.size();
        preview.Execute(TFormSpecPreView::Quit);
    });
    window->Execute(TSpecCommand::PrintPreView);
    // Also fails if the callback never ran, since the size would then still be the empty one of a
    // new QSize.
    ASSERT_EQ(left, QSize(600, 450));
    TFSpecification::SetPreviewShow([&](TFormSpecPreView &preview) {
        EXPECT_EQ(preview.size(), left) << "opens at the size it was left at";
    });
    window->Execute(TSpecCommand::PrintPreView);
}

TEST_P(SpecWindowTest, ABadQuantityIsReportedAndNoPreviewShown)
{
    // Changed before the window opens, so the missing quantity is already in the first read of the
    // lists.
    db().exec(QStringLiteral("UPDATE CE_Detailes_tree SET num = NULL WHERE id_parent = 2 AND id_child = 1"));
    TFSpecification *window = openCE(2);
    ASSERT_NE(window, nullptr);
    bool shown = false;
    TFSpecification::SetPreviewShow([&](TFormSpecPreView &) { shown = true; });
    window->Execute(TSpecCommand::PrintPreView);
    EXPECT_FALSE(shown);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("ВТР.111.001 Корпус спиральный"))) << errors.first().toStdString();
    // The error was expected. Left in the list, it would fail the test in TearDown, and the count
    // of one further down would not hold either.
    errors.clear();

    // SQLite keeps a text in the integer column: the list and the message
    // show it as stored.
    if (backend() != TDbBackend::SQLite)
        return;
    // Gives the first detail a valid quantity again, so the message that follows can only be about
    // the second one.
    db().exec(QStringLiteral("UPDATE CE_Detailes_tree SET num = 1 WHERE id_parent = 2 AND id_child = 1"));
    db().exec(QStringLiteral("UPDATE CE_Detailes_tree SET num = 'два' WHERE id_parent = 2 AND id_child = 3"));
    // The changes were made by plain SQL and sent no notification, so the list has to be told to
    // read again.
    window->Execute(TSpecCommand::RefreshCards);
    settle();
    EXPECT_TRUE(rows(window, TItemKind::Detailes).contains(QStringLiteral("4|ВТР.111.003|Кольцо уплотняющее|два")))
        << rows(window, TItemKind::Detailes).join(u' ').toStdString();
    window->Execute(TSpecCommand::PrintPreView);
    EXPECT_FALSE(shown);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("Количество \"два\" у \"ВТР.111.003 Кольцо уплотняющее\"")))
        << errors.first().toStdString();
    errors.clear();
    const QString shots = qEnvironmentVariable("TAVREL_SHOT_DIR");
    if (!shots.isEmpty())
        window->grab().save(shots + QStringLiteral("/specification-quantity-text.png"));
}

// The node a caller hands over (a tree node, the node holder of the list of
// lists) is read at the first initialisation only: by a later one it may
// hold another item or be gone.
TEST_P(SpecWindowTest, TheCallersNodeIsReadAtTheFirstInitialisationOnly)
{
    TIzdNode holder;
    holder.Id = 2;
    holder.TableName = QStringLiteral("CE");
    // No parameters at all are passed, so the window can learn its owner only from the node.
    TFSpecification *window = open({}, &holder);
    ASSERT_NE(window, nullptr);
    const QString caption = window->windowTitle();
    EXPECT_EQ(caption, SpecCaption(TItemKind::CE, QStringLiteral("ВТР.111.000"), QStringLiteral("Корпус насоса")));
    holder.Id = 3; // the holder now serves another opening
    // The node that the window was opened with was a local of open() and has ended with it. An
    // unchanged title shows that a second initialisation works from what the window has kept.
    SendInitialize(window);
    settle();
    EXPECT_EQ(window->windowTitle(), caption);
}

// In a window of ordinary height the six lists share the room: the last one
// (purchased items) is not squeezed to a bare header while the others keep
// their preferred height.
TEST_P(SpecWindowTest, TheSixListsShareTheWindowsHeight)
{
    TFSpecification *window = openDemoProductShown();
    ASSERT_NE(window, nullptr);
    QList<int> heights;
    for (TItemKind kind : {TItemKind::Documents, TItemKind::CE, TItemKind::Detailes, TItemKind::Standartes,
                           TItemKind::Materiales, TItemKind::Shoping})
        heights.append(window->List(SpecSectionIndex(kind))->height());
    const auto [smallest, largest] = std::minmax_element(heights.begin(), heights.end());
    // A few pixels of difference are allowed, because the height left for six lists need not
    // divide evenly.
    EXPECT_LE(*largest - *smallest, 4) << QString::number(heights.first()).toStdString() << " .. "
                                       << QString::number(heights.last()).toStdString();

    // Each list stands under its section's name.
    for (int s = 0; s < kSpecSectionCount; ++s) {
        const QLabel *heading = window->Heading(s);
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->text(), SpecSections()[size_t(s)].Heading);
        EXPECT_TRUE(heading->isVisible());
        const QWidget *list = window->List(s);
        // Heading and list may have different parents, so both edges are converted to window
        // coordinates before they are compared: the bottom of the heading must not lie below the
        // top of its list.
        EXPECT_LE(heading->mapTo(window, QPoint(0, heading->height())).y(), list->mapTo(window, QPoint(0, 0)).y())
            << heading->text().toStdString();
    }
    const QString shots = qEnvironmentVariable("TAVREL_SHOT_DIR");
    if (!shots.isEmpty())
        window->grab().save(shots + QStringLiteral("/specification-window.png"));
}

// A click on a row of an inactive window activates it, and the activation
// gives the focus back to the list that had it; the commands must still act
// on the list that was clicked.
TEST_P(SpecWindowTest, CommandsActOnTheListLastClickedNotTheOneGivenTheFocusBack)
{
    TFSpecification *window = openDemoProductShown();
    ASSERT_NE(window, nullptr);
    const int documents = SpecSectionIndex(TItemKind::Documents);
    const int standard = SpecSectionIndex(TItemKind::Standartes);
    TODBCListView *standardList = window->List(standard);
    ASSERT_GT(standardList->topLevelItemCount(), 0);
    window->List(documents)->setFocus(Qt::MouseFocusReason);

    QTreeWidgetItem *row = standardList->topLevelItem(0);
    // The click goes to the viewport, which is the part of an item view that receives the mouse,
    // and visualItemRect() gives its rectangle in the viewport's coordinates.
    QTest::mouseClick(standardList->viewport(), Qt::LeftButton, {},
                      standardList->visualItemRect(row).center());
    // Imitates what the activation of a window does: the focus returns to the old list with the
    // reason ActiveWindowFocusReason. The window has to look at this reason, since the focus alone
    // would name the wrong list.
    window->List(documents)->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(window->ActiveSection(), standard);

    // The focus must leave the documents list first; setting it on the widget that already has it
    // would bring no focus event, and the Tab below would not be noticed.
    standardList->setFocus(Qt::OtherFocusReason);
    window->List(documents)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(window->ActiveSection(), documents) << "reached by Tab";
    QTest::mouseClick(standardList->viewport(), Qt::LeftButton, {},
                      standardList->visualItemRect(row).center());
    // The click has just made the standard parts active. A key pressed in the documents list shows
    // that the user works there now, so it must become the active one again.
    QTest::keyClick(window->List(documents), Qt::Key_Down);
    EXPECT_EQ(window->ActiveSection(), documents) << "moved in with a key";
}

// Creates the runs of the parametrised tests above; a TEST_P body does not run without such an
// instantiation.
TAVREL_DB_TEST_SUITE(SpecWindowTest);
