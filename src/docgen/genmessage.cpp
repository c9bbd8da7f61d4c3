/*
 * Wraps a numbered message with two word-sized parameters in a custom Qt event, delivered either
 * directly, with the acceptance flag as the result, or through the event queue.
 */
#include "genmessage.h"

#include <QCoreApplication>
#include <QObject>

QString progressCaption(qintptr lParam)
{
    return lParam == 0 ? QStringLiteral("идет форматирование таблицы...")
                       : QStringLiteral("идет отрисовка таблицы...");
}

QEvent::Type TGenMessage::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

TGenMessage::TGenMessage(int msg, quintptr wParam, qintptr lParam, Qt::KeyboardModifiers modifiers)
    : QEvent(eventType())
    , m_msg(msg)
    , m_wParam(wParam)
    , m_lParam(lParam)
    , m_modifiers(modifiers)
{
    // A QEvent starts out accepted; without this reset sendGenMessage would report acceptance for
    // receivers that ignored the message.
    setAccepted(false);
}

bool sendGenMessage(QObject *to, int msg, quintptr wParam, qintptr lParam, Qt::KeyboardModifiers modifiers)
{
    if (!to)
        return false;
    TGenMessage m(msg, wParam, lParam, modifiers);
    QCoreApplication::sendEvent(to, &m);
    return m.isAccepted();
}

void postGenMessage(QObject *to, int msg, quintptr wParam, qintptr lParam)
{
    // postEvent takes ownership of the event, hence the heap allocation.
    if (to)
        QCoreApplication::postEvent(to, new TGenMessage(msg, wParam, lParam));
}
