/*
 * Carries numbered messages between window objects as Qt events of one registered type.
 * SendNotification packs a notification into a Broadcast message for the main window;
 * RelayBroadcast unpacks it there, and BroadcastNotification delivers it to the window, its
 * children and the extra receivers. The main window pointer, the receiver list and the depth of
 * other-session changes are process-wide statics without a lock, so they are to be used on the
 * interface thread only.
 */
#include "windowmessages.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QtGlobal>

#include <exception>
#include <optional>

namespace {

QPointer<QObject> &mainWindowSlot()
{
    static QPointer<QObject> mainWindow;
    return mainWindow;
}

std::optional<QList<QPointer<QObject>>> &extraReceiversSlot()
{
    static std::optional<QList<QPointer<QObject>>> receivers;
    return receivers;
}

// Delivers one message; a receiver that throws costs only its own delivery.
void deliver(QObject *receiver, quint32 msg, TWParam wParam, TLParam lParam)
{
    // The event can live on the stack because sendEvent returns only after the receiver has
    // handled it; a list whose address is in lParam needs to live no longer than that.
    TMessageEvent event(msg, wParam, lParam);
    try {
        QCoreApplication::sendEvent(receiver, &event);
    } catch (const std::exception &e) {
        qWarning("Message 0x%04x failed in %s: %s", msg, receiver->metaObject()->className(), e.what());
    } catch (...) {
        qWarning("Message 0x%04x failed in %s", msg, receiver->metaObject()->className());
    }
}

} // namespace

TMessageEvent::TMessageEvent(quint32 msg, TWParam wParam, TLParam lParam)
    : QEvent(EventType()), m_msg(msg), m_wParam(wParam), m_lParam(lParam)
{
}

QEvent::Type TMessageEvent::EventType()
{
    // Each call of registerEventType hands out a new number, so it is kept in a static; otherwise
    // AsMessage would not recognise the events made here.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

const TMessageEvent *AsMessage(const QEvent *event)
{
    // The type comparison is what permits the static_cast: the registered number is given to
    // TMessageEvent alone.
    return event && event->type() == TMessageEvent::EventType() ? static_cast<const TMessageEvent *>(event) : nullptr;
}

void SetMainWindow(QObject *mainWindow)
{
    mainWindowSlot() = mainWindow;
}

QObject *MainWindow()
{
    return mainWindowSlot().data();
}

void CreateExtraReceivers()
{
    if (!extraReceiversSlot())
        extraReceiversSlot().emplace();
}

void FreeExtraReceivers()
{
    // Drops the list with its entries; the receivers are not owned and live on. Until the list is
    // created again, additions are ignored.
    extraReceiversSlot().reset();
}

bool ExtraReceiversExist()
{
    return extraReceiversSlot().has_value();
}

void AddExtraReceiver(QObject *receiver)
{
    auto &list = extraReceiversSlot();
    if (!list || !receiver)
        return;
    // Entries of destroyed receivers are cleared out here, so the list does not grow with windows
    // that have come and gone.
    list->removeIf([](const QPointer<QObject> &p) { return p.isNull(); });
    if (!list->contains(receiver)) // listed twice it would hear everything twice
        list->append(receiver);
}

void RemoveExtraReceiver(QObject *receiver)
{
    if (auto &list = extraReceiversSlot())
        list->removeIf([receiver](const QPointer<QObject> &p) { return p.isNull() || p == receiver; });
}

QList<QObject *> ExtraReceivers()
{
    QList<QObject *> alive;
    if (const auto &list = extraReceiversSlot())
        for (const QPointer<QObject> &p : *list)
            if (p)
                alive.append(p.data());
    return alive;
}

void SendNotification(quint32 number, TLParam lParam)
{
    QObject *mainWindow = MainWindow();
    if (!mainWindow)
        return;
    if (QThread::currentThread() != mainWindow->thread()) {
        // Windows live on the interface thread; a worker must not reach them.
        qWarning("Notification 0x%04x sent from a thread other than the main window's; dropped", number);
        return;
    }
    // The notification number travels in wParam, as the message number is taken by Broadcast:
    // CEUpdated for item 17 arrives as message 0x0401 with wParam 0x08D4 and lParam 17.
    deliver(mainWindow, Msg::Broadcast, number, lParam);
}

namespace {

int &otherSessionDepth()
{
    // A counter, not a flag, so that scopes can nest: with two open, the end of the inner one
    // leaves 1 and the change still counts as another session's.
    static int depth = 0; // the interface thread's
    return depth;
}

} // namespace

TOtherSessionChange::TOtherSessionChange()
{
    ++otherSessionDepth();
}

TOtherSessionChange::~TOtherSessionChange()
{
    --otherSessionDepth();
}

bool InOtherSessionChange()
{
    return otherSessionDepth() > 0;
}

void BroadcastNotification(QObject *self, const QList<QObject *> &children, quint32 number, TLParam lParam)
{
    // Read once before the first delivery, so all receivers get the same wParam even if a handler
    // opens or ends a TOtherSessionChange.
    const TWParam origin = InOtherSessionChange() ? Msg::FromOtherSession : 0;
    // Receivers may close windows or leave the extra list while they handle
    // the notification: take guarded copies first.
    QList<QPointer<QObject>> receivers;
    receivers.append(self);
    for (QObject *child : children)
        receivers.append(child);
    for (QObject *extra : ExtraReceivers())
        receivers.append(extra);
    for (const QPointer<QObject> &receiver : receivers)
        if (receiver)
            deliver(receiver, number, origin, lParam);
}

bool RelayBroadcast(QObject *self, QEvent *event, const std::function<QList<QObject *>()> &children)
{
    const TMessageEvent *message = AsMessage(event);
    if (!message || message->Msg() != Msg::Broadcast)
        return false;
    const auto number = quint32(message->WParam());
    // A broadcast of the request number itself would relay for ever.
    if (number != Msg::Broadcast)
        BroadcastNotification(self, children ? children() : QList<QObject *>(), number, message->LParam());
    // True also when the relay was skipped: the message was a Broadcast and counts as handled.
    return true;
}

void SendInitialize(QObject *window)
{
    if (!window)
        return;
    // Sent without deliver(), so an exception from the window's start-up work is not swallowed and
    // logged here.
    TMessageEvent event(Msg::Initialize, 1, 1);
    QCoreApplication::sendEvent(window, &event);
}

void PostInitialize(QObject *window)
{
    // postEvent takes ownership of the event, hence the heap object; Qt discards it if the window
    // is destroyed before delivery.
    if (window)
        QCoreApplication::postEvent(window, new TMessageEvent(Msg::Initialize, 1, 1));
}
