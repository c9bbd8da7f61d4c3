#pragma once

#include <QEvent>
#include <QString>

class QObject;
class TPlaxLabel;
class TPlaxCell;

// Messages between the sheet, its components and the owner window (the
// document editor or the preview).
enum TGenMessageId : int {
    GM_DESELECT = 0x07E9,        // work place -> components: clear selection marks
    GM_PRINT = 0x07EA,           // work place -> components (sent): wParam TDrawSurface*
    GM_REPAINT = 0x07EB,         // work place -> components
    GM_CHOSEN = 0x07EC,          // component -> work place: wParam, lParam component
    GM_DBLCLICK = 0x07ED,        // component -> owner: wParam, lParam component
    GM_LBUTTONDOWN = 0x07EE,     // component or work place -> owner
    GM_RBUTTONDOWN = 0x07EF,     // component or work place -> owner
    GM_FITSHEET = 0x07F0,        // component -> owner, after a mouse release
    GM_SUBSTITUTE = 0x07F1,      // label or cell -> owner (sent): wParam TStrObj*, lParam label or cell
    GM_SUBSTHEADER = 0x07F2,     // work place -> owner (sent): wParam TStrObj*
    GM_SUBSTFOOTER = 0x07F3,     // work place -> owner (sent): wParam TStrObj*
    GM_SCALECHANGED = 0x07F4,    // work place -> components
    GM_STOP = 0x07F5,            // -> editor or preview: stop at once and close
    GM_PROGRESSSHOW = 0x07F6,    // table -> owner (sent): wParam steps, lParam 0 or 1
    GM_PROGRESSSTEP = 0x07F7,    // table -> owner (sent): wParam step number
    GM_PROGRESSHIDE = 0x07F8,    // table -> owner (sent)
    GM_MOVED = 0x07F9,           // component -> owner, after a move or resize
    GM_MOVESELECTED = 0x07FA,    // component -> work place: wParam columns, lParam rows
    GM_DESTROYED = 0x07FB,       // component -> work place (sent)
    GM_SCROLL = 0x07FC,          // component -> owner: wParam, lParam steps
    GM_SCROLLSTOP = 0x07FD,      // component -> owner
};

// The captions of the progress panel for GM_PROGRESSSHOW's lParam.
QString progressCaption(qintptr lParam);

// One generator message. Addresses travel in wParam and lParam and are
// valid while the message is handled; a receiver that acts on a message
// accepts it.
class TGenMessage : public QEvent
{
public:
    static QEvent::Type eventType();

    TGenMessage(int msg, quintptr wParam = 0, qintptr lParam = 0,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    int msg() const { return m_msg; }
    quintptr wParam() const { return m_wParam; }
    qintptr lParam() const { return m_lParam; }
    // Keyboard state at the time of a mouse message (Ctrl joins a selection).
    Qt::KeyboardModifiers modifiers() const { return m_modifiers; }

    template<typename T> T *wParamAs() const { return reinterpret_cast<T *>(m_wParam); }
    template<typename T> T *lParamAs() const { return reinterpret_cast<T *>(m_lParam); }

private:
    int m_msg;
    quintptr m_wParam;
    qintptr m_lParam;
    Qt::KeyboardModifiers m_modifiers;
};

// Carries one text through a substitution request: the sender puts it in,
// the owner window may replace it, the sender takes it back. Label or Cell
// says who asks (the same object travels in lParam).
struct TStrObj
{
    QString Str;
    TPlaxLabel *Label = nullptr;
    TPlaxCell *Cell = nullptr;
};

// Sends (waits) or posts a message; a null receiver is ignored. send returns
// whether the receiver accepted it.
bool sendGenMessage(QObject *to, int msg, quintptr wParam = 0, qintptr lParam = 0,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void postGenMessage(QObject *to, int msg, quintptr wParam = 0, qintptr lParam = 0);

template<typename T> quintptr asParam(T *p) { return reinterpret_cast<quintptr>(p); }
template<typename T> qintptr asLParam(T *p) { return reinterpret_cast<qintptr>(p); }
