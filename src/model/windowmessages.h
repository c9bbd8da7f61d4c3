#pragma once

#include <QEvent>
#include <QList>
#include <QObject>

#include <functional>

// Numbered messages between the windows of the program. Record objects ask
// the main window (message Broadcast) to hand a notification to itself, to
// its child windows and to the extra receivers; windows send or post
// Initialize to themselves to run their start-up work. All of it runs on the
// user-interface thread.

// Message parameters are pointer-sized: lParam may carry the address of a
// list owned by the sender and valid only while the message is handled.
using TWParam = quintptr;
using TLParam = qintptr;

namespace Msg {

// ---- messages ----
inline constexpr quint32 Broadcast = 0x0401;   // to the main window: wParam notification number, lParam its parameter
inline constexpr quint32 PathChanged = 0x0432; // notification: lParam a path list (lowest level first) or 0
inline constexpr quint32 Initialize = 0x0464;  // a window to itself, wParam 1, lParam 1
inline constexpr quint32 ShowInTree = 0x0433;  // to the main window: lParam a TIzd, the item to show in the tree

// ---- item notifications; lParam is the item id ----
inline constexpr quint32 IzdelieInserted = 0x08C8;
inline constexpr quint32 IzdelieDeleted = 0x08C9;
inline constexpr quint32 IzdelieUpdated = 0x08CA;
inline constexpr quint32 CEInserted = 0x08D2;
inline constexpr quint32 CEDeleted = 0x08D3;
inline constexpr quint32 CEUpdated = 0x08D4;
inline constexpr quint32 DetailesInserted = 0x08DC;
inline constexpr quint32 DetailesDeleted = 0x08DD;
inline constexpr quint32 DetailesUpdated = 0x08DE;
inline constexpr quint32 StandartesInserted = 0x08E6;
inline constexpr quint32 StandartesDeleted = 0x08E7;
inline constexpr quint32 StandartesUpdated = 0x08E8;
inline constexpr quint32 MaterialesInserted = 0x08F0;
inline constexpr quint32 MaterialesDeleted = 0x08F1;
inline constexpr quint32 MaterialesUpdated = 0x08F2;
inline constexpr quint32 ShopingInserted = 0x095C;
inline constexpr quint32 ShopingDeleted = 0x095D;
inline constexpr quint32 ShopingUpdated = 0x095E;
inline constexpr quint32 DocumentsInserted = 0x0967;
inline constexpr quint32 DocumentsDeleted = 0x0968;
inline constexpr quint32 DocumentsUpdated = 0x0969;

// ---- link attributes (quantity, zone, position) of an item updated; lParam the item id ----
inline constexpr quint32 IzdelieLinkUpdated = 0x0955;
inline constexpr quint32 CELinkUpdated = 0x0956;
inline constexpr quint32 DetailesLinkUpdated = 0x0957;
inline constexpr quint32 StandartesLinkUpdated = 0x0958;
inline constexpr quint32 MaterialesLinkUpdated = 0x0959;
inline constexpr quint32 ShopingLinkUpdated = 0x095A;
inline constexpr quint32 DocumentsLinkUpdated = 0x095B;

// ---- link rows removed whose child is the item (WHERE id_child = id) ----
inline constexpr quint32 ChildLinksRemoved_Izdelie_CE_tree = 0x094D;
inline constexpr quint32 ChildLinksRemoved_Izdelie_Detailes_tree = 0x094E;
inline constexpr quint32 ChildLinksRemoved_Izdelie_Materiales_tree = 0x094F;
inline constexpr quint32 ChildLinksRemoved_Izdelie_Standartes_tree = 0x0950;
inline constexpr quint32 ChildLinksRemoved_CE_Detailes_tree = 0x0951;
inline constexpr quint32 ChildLinksRemoved_CE_Materiales_tree = 0x0952;
inline constexpr quint32 ChildLinksRemoved_CE_Standartes_tree = 0x0953;
inline constexpr quint32 ChildLinksRemoved_CE_CE_tree = 0x0954;

// ---- link rows removed whose parent is the item (WHERE id_parent = id); nobody handles them ----
inline constexpr quint32 ParentLinksRemoved_Izdelie_CE_tree = 0x0905;
inline constexpr quint32 ParentLinksRemoved_Izdelie_Detailes_tree = 0x090F;
inline constexpr quint32 ParentLinksRemoved_Izdelie_Materiales_tree = 0x0919;
inline constexpr quint32 ParentLinksRemoved_Izdelie_Standartes_tree = 0x0923;
inline constexpr quint32 ParentLinksRemoved_CE_Detailes_tree = 0x092D;
inline constexpr quint32 ParentLinksRemoved_CE_Materiales_tree = 0x0937;
inline constexpr quint32 ParentLinksRemoved_CE_Standartes_tree = 0x0941;
inline constexpr quint32 ParentLinksRemoved_CE_CE_tree = 0x094B;

// ---- reserved for link rows removed from the Shoping and Documents link tables; nothing sends them ----
inline constexpr quint32 ReservedShopingLinks1 = 0x0965;
inline constexpr quint32 ReservedShopingLinks2 = 0x0966;
inline constexpr quint32 ReservedDocumentsLinks1 = 0x0970;
inline constexpr quint32 ReservedDocumentsLinks2 = 0x0971;

// ---- people; lParam the person's id ----
inline constexpr quint32 PeopleInserted = 0x0972;
inline constexpr quint32 PeopleUpdated = 0x0973;
inline constexpr quint32 PeopleDeleted = 0x0974;

} // namespace Msg

// One window message: number, wParam and lParam.
class TMessageEvent : public QEvent
{
public:
    TMessageEvent(quint32 msg, TWParam wParam, TLParam lParam);

    // The event type of every window message, registered once.
    static QEvent::Type EventType();

    quint32 Msg() const { return m_msg; }
    TWParam WParam() const { return m_wParam; }
    TLParam LParam() const { return m_lParam; }

private:
    quint32 m_msg;
    TWParam m_wParam;
    TLParam m_lParam;
};

// The event as a window message, or null when it is something else.
const TMessageEvent *AsMessage(const QEvent *event);

// A list (or any object) handed over in lParam, and back.
template <class T>
TLParam PointerParam(const T *object)
{
    return reinterpret_cast<TLParam>(object);
}
template <class T>
const T *ParamPointer(TLParam lParam)
{
    return reinterpret_cast<const T *>(lParam);
}

// ---- the main window and the extra receivers (process-wide, UI thread) ----

// Published at session start; null clears it. The pointer follows the
// object: once the main window is destroyed MainWindow() is null.
void SetMainWindow(QObject *mainWindow);
QObject *MainWindow();

// The extra receivers list exists between CreateExtraReceivers and
// FreeExtraReceivers (the program creates it at start-up).
void CreateExtraReceivers();
void FreeExtraReceivers();
bool ExtraReceiversExist();
// Ignored while the list does not exist, and for a receiver already listed.
void AddExtraReceiver(QObject *receiver);
// A receiver that is not listed is left alone.
void RemoveExtraReceiver(QObject *receiver);
// The receivers still alive, in list order.
QList<QObject *> ExtraReceivers();

// Creates the list for its lifetime (main() holds one).
class TExtraReceiversScope
{
public:
    TExtraReceiversScope() { CreateExtraReceivers(); }
    ~TExtraReceiversScope() { FreeExtraReceivers(); }
    TExtraReceiversScope(const TExtraReceiversScope &) = delete;
    TExtraReceiversScope &operator=(const TExtraReceiversScope &) = delete;
};

// ---- sending ----

// The wParam of a notification that announces another program's change,
// read from the change journal; a local write's notifications carry 0.
namespace Msg {
inline constexpr TWParam FromOtherSession = 1;
} // namespace Msg

// While one exists, the notifications broadcast carry wParam
// FromOtherSession (the journal follower holds one around its own).
class TOtherSessionChange
{
public:
    TOtherSessionChange();
    ~TOtherSessionChange();
    TOtherSessionChange(const TOtherSessionChange &) = delete;
    TOtherSessionChange &operator=(const TOtherSessionChange &) = delete;
};
bool InOtherSessionChange();

// Asks the main window to broadcast notification `number` with `lParam`
// (message Broadcast, sent synchronously). Does nothing when there is no main
// window; never throws, whatever a receiver does.
void SendNotification(quint32 number, TLParam lParam);

// What the main window does on Broadcast: sends the notification (number,
// wParam 0, lParam) synchronously to itself, to each child window in order and
// to each extra receiver in list order. A receiver that throws is skipped and
// the others still hear the notification; a receiver destroyed during the
// broadcast is passed over.
void BroadcastNotification(QObject *self, const QList<QObject *> &children, quint32 number, TLParam lParam);

// For the main window's event(): relays a Broadcast message to the windows
// that `children` names at that moment and returns true; any other event
// returns false.
bool RelayBroadcast(QObject *self, QEvent *event, const std::function<QList<QObject *>()> &children);

// The initialisation message (wParam 1, lParam 1) to a window itself:
// sent (handled at once) or posted (handled after the current event).
void SendInitialize(QObject *window);
void PostInitialize(QObject *window);
