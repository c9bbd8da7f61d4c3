#pragma once

// Answers the modal windows of a window test: every modal window that
// opens while the watcher lives is recorded (class, title, text) and then
// closed, or handed to `answer`, which must close it.

#include "db/odbcexptinfoform.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

class TModalWatcher
{
public:
    struct TShown
    {
        QString className;
        QString title;
        QString text;
    };

    explicit TModalWatcher(std::function<void(QWidget *)> answer = {}) : m_answer(std::move(answer))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }

    const QList<TShown> &shown() const { return m_shown; }
    QStringList texts() const
    {
        QStringList out;
        for (const TShown &s : m_shown)
            out.append(s.text);
        return out;
    }

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last)
            return;
        m_last = modal;
        TShown shown{QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), QString()};
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            shown.text = box->text();
        else if (auto *form = qobject_cast<TODBCExptInfoForm *>(modal))
            shown.text = form->MessageText();
        m_shown.append(shown);
        if (m_answer)
            m_answer(modal);
        else
            modal->close();
    }

    std::function<void(QWidget *)> m_answer;
    QTimer m_timer;
    QList<TShown> m_shown;
    QPointer<QWidget> m_last; // the one answered last (null once it is gone)
};
