#pragma once

#include "docdata.h"

#include <QObject>
#include <QPoint>
#include <QRect>

class TWorkPlace;
class TDrawSurface;

// A component standing on the page grid: a label or a table. Position and
// size are whole grid cells; the pixel rectangle is in printer pixels of
// the page. Components built by the generator are locked: the mouse does
// not move them, a double-click asks the owner window to edit their text.
class TPlaxComponent : public QObject
{
    Q_OBJECT

public:
    ~TPlaxComponent() override;

    TWorkPlace *workPlace() const { return m_workPlace; }

    int GridLeft = 0;
    int GridTop = 0;
    int GridWidth = 10;
    int GridHeight = 5;
    TAnchor Anchor;
    bool Locked = true;
    bool Selected = false;

    QRect pixelRect() const { return m_rect; }
    int bottomRow() const { return GridTop + GridHeight; }

    // Recomputes pixel geometry from the grid values and the work place.
    virtual void layout() = 0;
    // Draws onto the screen or a printer page.
    virtual void paint(const TDrawSurface &surface) = 0;
    // paint() guarded: a failure draws a placeholder and is reported once,
    // later, through the work place (never from inside painting).
    void paintGuarded(const TDrawSurface &surface);

    // Mouse input at a point in printer pixels of the page.
    virtual void mousePress(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    virtual void mouseRelease(QPoint at, Qt::MouseButton button);
    virtual void mouseDoubleClick(QPoint at);

signals:
    // The component must be drawn again.
    void changed();

protected:
    explicit TPlaxComponent(TWorkPlace *workPlace);

    bool event(QEvent *e) override;
    // Sends to the owner window of the work place; false when nobody took it.
    bool sendToOwner(int msg, quintptr wParam = 0, qintptr lParam = 0) const;

    QRect m_rect;

private:
    TWorkPlace *m_workPlace;
    bool m_paintFailed = false;
};
