/*
 * Carries the part common to everything that stands on a work place: registration with it, guarded
 * painting, and the handling of mouse input and messages. Choosing and destruction are reported to
 * the work place, clicks and sheet fitting to its owner window. In the other direction, event()
 * turns incoming messages into layout, painting or deselection.
 */
#include "plaxcomponent.h"

#include "drawsurface.h"
#include "genmessage.h"
#include "workplace.h"

#include <exception>

TPlaxComponent::TPlaxComponent(TWorkPlace *workPlace)
    : QObject(workPlace)
    , m_workPlace(workPlace)
{
    m_workPlace->attach(this);
}

TPlaxComponent::~TPlaxComponent()
{
    // The derived part is already gone here, so a receiver may use the pointer for identity but
    // not for label or table behaviour.
    sendGenMessage(m_workPlace, GM_DESTROYED, asParam(this), asLParam(this));
    m_workPlace->detach(this);
}

void TPlaxComponent::paintGuarded(const TDrawSurface &surface)
{
    try {
        paint(surface);
        // A good paint clears the flag, so failures in a row are reported once and a later one is
        // reported again.
        m_paintFailed = false;
    } catch (const std::exception &e) {
        surface.placeholder(m_rect);
        if (!m_paintFailed) {
            m_paintFailed = true;
            m_workPlace->reportFailure(this, QString::fromUtf8(e.what()));
        }
    }
}

bool TPlaxComponent::sendToOwner(int msg, quintptr wParam, qintptr lParam) const
{
    return sendGenMessage(m_workPlace->ownerWindow(), msg, wParam, lParam);
}

void TPlaxComponent::mousePress(QPoint, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (!Locked)
        sendGenMessage(m_workPlace, GM_CHOSEN, asParam(this), asLParam(this), modifiers);
    if (button == Qt::LeftButton)
        sendToOwner(GM_LBUTTONDOWN, asParam(this), asLParam(this));
    else if (button == Qt::RightButton)
        sendToOwner(GM_RBUTTONDOWN, asParam(this), asLParam(this));
}

void TPlaxComponent::mouseRelease(QPoint, Qt::MouseButton)
{
    if (!Locked)
        sendToOwner(GM_FITSHEET, asParam(this), asLParam(this));
    sendToOwner(GM_SCROLLSTOP);
}

void TPlaxComponent::mouseDoubleClick(QPoint)
{
    sendToOwner(GM_DBLCLICK, asParam(this), asLParam(this));
}

bool TPlaxComponent::event(QEvent *e)
{
    if (e->type() != TGenMessage::eventType())
        return QObject::event(e);
    auto *m = static_cast<TGenMessage *>(e);
    switch (m->msg()) {
    case GM_DESELECT:
        Selected = false;
        emit changed();
        break;
    case GM_PRINT:
        paintGuarded(*m->wParamAs<TDrawSurface>());
        break;
    case GM_REPAINT:
    case GM_SCALECHANGED:
        layout();
        emit changed();
        break;
    default:
        return QObject::event(e);
    }
    m->accept();
    return true;
}
