#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QUrl;

// "Автор и версия продукта": picture, product name, year, version and a link
// to the program's README, the source of help that ships with it. Made for
// each showing.
class TFormAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAbout(QWidget *parent = nullptr);

    QLabel *LinkLabel() const { return m_link; }

    // Opens the link's file (QDesktopServices unless replaced); false when
    // the desktop has no program for it, which ShowWarning then tells.
    std::function<bool(const QUrl &url)> OpenUrl;
    std::function<void(const QString &text)> ShowWarning;

private:
    QLabel *m_link;
};
