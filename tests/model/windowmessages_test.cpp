#include "model/windowmessages.h"

#include <QCoreApplication>
#include <QPair>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// A plain object that writes every window message it gets into a shared log.
class TRecorder : public QObject
{
public:
    TRecorder(QString name, QStringList &log) : m_name(std::move(name)), m_log(log) {}

    // Lets a test make a receiver throw, close another one or send again while the broadcast is
    // still under way.
    std::function<void(const TMessageEvent &)> onMessage; // runs after the entry is logged

protected:
    bool event(QEvent *e) override
    {
        if (const TMessageEvent *m = AsMessage(e)) {
            // The message number is padded to four hex digits and both parameters are decimal:
            // Msg::CEDeleted with 42 gives "main 08d3 0 42". Logging comes before the hook, so a
            // receiver that throws still leaves its line.
            m_log << QStringLiteral("%1 %2 %3 %4").arg(m_name).arg(m->Msg(), 4, 16, QLatin1Char('0')).arg(m->WParam()).arg(m->LParam());
            if (onMessage)
                onMessage(*m);
            return true;
        }
        return QObject::event(e);
    }

    QString m_name;
    QStringList &m_log;
};

// Stands in for the main window: relays broadcast requests to its children.
class TFakeMain : public TRecorder
{
public:
    using TRecorder::TRecorder;
    QList<QObject *> children;

protected:
    bool event(QEvent *e) override
    {
        // Broadcast requests are taken here first and leave no line of their own in the log.
        // Anything else falls through to the recorder, which is how the main window logs the
        // notification itself. The lambda reads children at the time it is called, not when the
        // window was built.
        if (RelayBroadcast(this, e, [this] { return children; }))
            return true;
        return TRecorder::event(e);
    }
};

class WindowMessages : public testing::Test
{
protected:
    void SetUp() override
    {
        main = std::make_unique<TFakeMain>(QStringLiteral("main"), log);
        SetMainWindow(main.get());
        CreateExtraReceivers();
    }
    void TearDown() override
    {
        // Runs before the members are destroyed, so neither the extra list nor the published
        // pointer outlives the recorders of this test.
        FreeExtraReceivers();
        SetMainWindow(nullptr);
    }

    TRecorder *addChild(const QString &name)
    {
        // The pointers handed out stay valid when the vector grows, since only the unique_ptr
        // moves and not the recorder.
        owned.push_back(std::make_unique<TRecorder>(name, log));
        main->children.append(owned.back().get());
        return owned.back().get();
    }
    TRecorder *addExtra(const QString &name)
    {
        owned.push_back(std::make_unique<TRecorder>(name, log));
        AddExtraReceiver(owned.back().get());
        return owned.back().get();
    }

    // Declared first and therefore destroyed last, because every recorder keeps a reference to it.
    QStringList log;
    std::unique_ptr<TFakeMain> main;
    std::vector<std::unique_ptr<TRecorder>> owned;
};

TEST_F(WindowMessages, NotificationReachesSelfThenChildrenThenExtras)
{
    addChild(QStringLiteral("card"));
    addChild(QStringLiteral("spec"));
    addExtra(QStringLiteral("people"));
    addExtra(QStringLiteral("preview"));

    SendNotification(Msg::CEDeleted, 42);
    EXPECT_EQ(log, QStringList({"main 08d3 0 42", "card 08d3 0 42", "spec 08d3 0 42", "people 08d3 0 42",
                                "preview 08d3 0 42"}));
}

TEST_F(WindowMessages, WithoutChildrenOnlyTheMainWindowHears)
{
    SendNotification(Msg::IzdelieInserted, 7);
    EXPECT_EQ(log, QStringList({"main 08c8 0 7"}));
}

// Covers both ways to be without a main window: the pointer is unset, or the object dies while
// published. The child added first shows that children are reached only through the main window.
TEST_F(WindowMessages, NothingHappensWithoutAMainWindow)
{
    addChild(QStringLiteral("card"));
    SetMainWindow(nullptr);
    EXPECT_NO_THROW(SendNotification(Msg::CEUpdated, 1));
    EXPECT_TRUE(log.isEmpty());

    SetMainWindow(main.get());
    main.reset(); // the published pointer follows the object
    EXPECT_EQ(MainWindow(), nullptr);
    EXPECT_NO_THROW(SendNotification(Msg::CEUpdated, 1));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(WindowMessages, ExtraReceiversComeAndGo)
{
    FreeExtraReceivers();
    TRecorder early(QStringLiteral("early"), log);
    AddExtraReceiver(&early); // no list yet: ignored
    CreateExtraReceivers();
    EXPECT_TRUE(ExtraReceivers().isEmpty());

    TRecorder *people = addExtra(QStringLiteral("people"));
    AddExtraReceiver(people); // a second add does not make it hear twice
    TRecorder absent(QStringLiteral("absent"), log);
    // Removing an object that was not added, or null, must leave the list as it is; people still
    // hears the next message.
    RemoveExtraReceiver(&absent);
    RemoveExtraReceiver(nullptr);
    SendNotification(Msg::PeopleInserted, 3);
    EXPECT_EQ(log, QStringList({"main 0972 0 3", "people 0972 0 3"}));

    log.clear();
    RemoveExtraReceiver(people);
    SendNotification(Msg::PeopleUpdated, 3);
    EXPECT_EQ(log, QStringList({"main 0973 0 3"}));

    log.clear();
    {
        TRecorder shortLived(QStringLiteral("gone"), log);
        AddExtraReceiver(&shortLived);
    } // destroyed without removing itself
    addExtra(QStringLiteral("after"));
    SendNotification(Msg::PeopleDeleted, 3);
    EXPECT_EQ(log, QStringList({"main 0974 0 3", "after 0974 0 3"}));
    // Only "after" counts: people was removed and the destroyed receiver no longer takes a place.
    EXPECT_EQ(ExtraReceivers().size(), 1);
}

// Each receiver's exception has to be caught separately, or the first throw would end the round.
// The int thrown by extra1 shows that catching std::exception alone is not enough, and the main
// window throws before any child has been reached.
TEST_F(WindowMessages, AFailingReceiverDoesNotSilenceTheOthers)
{
    addChild(QStringLiteral("first"))->onMessage = [](const TMessageEvent &) { throw std::runtime_error("no table"); };
    addChild(QStringLiteral("second"));
    addExtra(QStringLiteral("extra1"))->onMessage = [](const TMessageEvent &) { throw 5; };
    addExtra(QStringLiteral("extra2"));
    main->onMessage = [](const TMessageEvent &) { throw std::logic_error("main failed"); };

    EXPECT_NO_THROW(SendNotification(Msg::DetailesUpdated, 9));
    EXPECT_EQ(log, QStringList({"main 08de 0 9", "first 08de 0 9", "second 08de 0 9", "extra1 08de 0 9",
                                "extra2 08de 0 9"}));
}

TEST_F(WindowMessages, ReceiversClosedDuringTheBroadcastArePassedOver)
{
    // The closer is index 0 and the victim index 1 in both children and owned, which the hook
    // below relies on. The victim is destroyed before its turn, so a relay that held plain
    // pointers would call a dead object.
    TRecorder *closer = addChild(QStringLiteral("closer"));
    addChild(QStringLiteral("victim"));
    addExtra(QStringLiteral("leaver"));
    TRecorder *leaver = owned.back().get();
    closer->onMessage = [this](const TMessageEvent &) {
        main->children.removeAt(1);
        owned.at(1).reset(); // a card closes another window
    };
    // Removing itself changes the extra list during delivery; the entry is already logged by then,
    // and the list ends up empty.
    leaver->onMessage = [leaver](const TMessageEvent &) { RemoveExtraReceiver(leaver); };

    SendNotification(Msg::DocumentsDeleted, 4);
    EXPECT_EQ(log, QStringList({"main 0968 0 4", "closer 0968 0 4", "leaver 0968 0 4"}));
    EXPECT_TRUE(ExtraReceivers().isEmpty());
}

// The parameter carries only the address of the sender's list. That works because sending returns
// after all receivers are done; a receiver that needs the path later must copy it, as seen does
// here.
TEST_F(WindowMessages, PathListTravelsByAddressDuringHandling)
{
    using TPath = QList<QPair<QString, int>>;
    QList<TPath> seen;
    int zeroSeen = 0;
    addChild(QStringLiteral("spec"))->onMessage = [&](const TMessageEvent &m) {
        if (m.Msg() != Msg::PathChanged)
            return;
        // A zero parameter comes back as a null pointer and means that no path was sent.
        if (const TPath *path = ParamPointer<TPath>(m.LParam()))
            seen.append(*path);
        else
            ++zeroSeen;
    };

    SendNotification(Msg::PathChanged, 0);
    EXPECT_EQ(zeroSeen, 1);
    EXPECT_TRUE(seen.isEmpty());

    {
        const TPath path{{QStringLiteral("Detailes"), 12}, {QStringLiteral("CE"), 5}, {QStringLiteral("Izdelie"), 1}};
        SendNotification(Msg::PathChanged, PointerParam(&path));
    }
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first(), TPath({{"Detailes", 12}, {"CE", 5}, {"Izdelie", 1}}));
    EXPECT_EQ(log.first(), QStringLiteral("main 0432 0 0"));
}

TEST_F(WindowMessages, ARequestToBroadcastTheRequestItselfIsDropped)
{
    addChild(QStringLiteral("card"));
    SendNotification(Msg::Broadcast, 1);
    EXPECT_TRUE(log.isEmpty());
}

// Sending is synchronous, so an inner notification runs its full round inside the handler. The
// spec window therefore hears 0956, sent second, before 08d2, sent first.
TEST_F(WindowMessages, NestedNotificationsFinishBeforeTheOuterOneGoesOn)
{
    addChild(QStringLiteral("link card"))->onMessage = [](const TMessageEvent &m) {
        // Without this test the card would answer its own CELinkUpdated with another one and
        // recurse without end.
        if (m.Msg() == Msg::CEInserted)
            SendNotification(Msg::CELinkUpdated, m.LParam());
    };
    addChild(QStringLiteral("spec"));
    SendNotification(Msg::CEInserted, 2);
    EXPECT_EQ(log, QStringList({"main 08d2 0 2", "link card 08d2 0 2", "main 0956 0 2", "link card 0956 0 2",
                                "spec 0956 0 2", "spec 08d2 0 2"}));
}

TEST_F(WindowMessages, NotificationsFromAWorkerThreadAreDropped)
{
    std::thread worker([] { SendNotification(Msg::CEUpdated, 1); });
    // Joining first makes it valid to read the log here, as the worker can no longer touch it.
    worker.join();
    EXPECT_TRUE(log.isEmpty());
}

TEST(WindowMessagesInitialize, SentAtOncePostedLater)
{
    QStringList log;
    TRecorder card(QStringLiteral("card"), log);
    SendInitialize(&card);
    EXPECT_EQ(log, QStringList({"card 0464 1 1"}));

    log.clear();
    PostInitialize(&card);
    EXPECT_TRUE(log.isEmpty());
    // A posted event waits in the queue until it is dispatched; naming the receiver delivers only
    // the events posted to card.
    QCoreApplication::sendPostedEvents(&card);
    EXPECT_EQ(log, QStringList({"card 0464 1 1"}));

    EXPECT_NO_THROW(SendInitialize(nullptr));
    EXPECT_NO_THROW(PostInitialize(nullptr));
}

TEST(WindowMessagesInitialize, OtherEventsAreNotMessages)
{
    QEvent plain(QEvent::User);
    EXPECT_EQ(AsMessage(&plain), nullptr);
    EXPECT_EQ(AsMessage(nullptr), nullptr);
    // The parameter must keep its sign, so -1 has to come back as -1.
    const TMessageEvent m(Msg::Initialize, 1, -1);
    EXPECT_EQ(AsMessage(&m), &m);
    EXPECT_EQ(m.LParam(), -1);
    EXPECT_GE(int(TMessageEvent::EventType()), int(QEvent::User));
    // Both parameters must be exactly as wide as a pointer, since addresses travel in them.
    static_assert(sizeof(TLParam) == sizeof(void *) && sizeof(TWParam) == sizeof(void *));
}

} // namespace

int main(int argc, char **argv)
{
    // The application object must exist before the tests run because posted events need it. The
    // core variant is enough, as the receivers are plain objects and not widgets.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
