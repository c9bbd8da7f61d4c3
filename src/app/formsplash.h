#pragma once

#include <QWidget>

class QLabel;

// The splash window: borderless, on top, centred, 356 x 260, a raised panel
// with the stretched picture, the title "Tavrel" and the version label.
// Closing it frees it.
class TFormSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TFormSplash(QWidget *parent = nullptr);

    QLabel *TitleLabel() const { return m_title; }
    QLabel *VersionLabel() const { return m_version; }

private:
    QLabel *m_title;
    QLabel *m_version;
};

// Gives a window the size of its layout and puts it in the middle of the
// screen it is on (the primary one).
void CentreOnScreen(QWidget *window);
