/*
 * Builds the splash window from fixed coordinates instead of a layout, then centres it. The panel
 * belongs to the window and the labels to the panel, so they are freed with it.
 */
#include "formsplash.h"

#include "appconstants.h"
#include "pictures.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

void CentreOnScreen(QWidget *window)
{
    window->adjustSize(); // the size its layout gives it
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame geometry includes the window's borders, and move() takes the frame's corner, so
    // both speak of the same rectangle.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

TFormSplash::TFormSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // The window deletes itself after close(), so it has to be made with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(App::kTitle);
    setFixedSize(356, 260);

    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setGeometry(rect());

    auto *picture = new QLabel(panel);
    picture->setPixmap(TavrelPicture());
    picture->setScaledContents(true);
    picture->setGeometry(panel->contentsRect());

    // Siblings made later are drawn above earlier ones, so both labels have to follow the picture.
    m_title = new QLabel(App::kTitle, panel);
    QFont titleFont(QStringLiteral("DejaVu Serif"));
    titleFont.setPointSize(18);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAttribute(Qt::WA_TranslucentBackground);
    m_title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_title->setGeometry(24, 20, 308, 44);

    m_version = new QLabel(App::VersionLabel(), panel);
    QFont versionFont(QStringLiteral("DejaVu Sans"));
    versionFont.setPointSize(10);
    m_version->setFont(versionFont);
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_version->setGeometry(0, 64, 356, 22);

    CentreOnScreen(this);
}
