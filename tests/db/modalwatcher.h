#pragma once

// Answers the modal windows of a window test: every time a modal window is
// shown while the watcher lives, it is recorded (class, title, text) and
// then closed, or handed to `answer`, which must close it.

#include "db/odbcexptinfoform.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

class TModalWatcher : public QObject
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
        qApp->installEventFilter(this);
    }
    ~TModalWatcher() override { qApp->removeEventFilter(this); }

    const QList<TShown> &shown() const { return m_shown; }
    QStringList texts() const
    {
        QStringList out;
        for (const TShown &s : m_shown)
            out.append(s.text);
        return out;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow() && widget->isModal()) {
            // Answered once its own event loop runs.
            QPointer<QWidget> modal(widget);
            QTimer::singleShot(0, this, [this, modal] {
                if (modal)
                    answer(modal);
            });
        }
        return false;
    }

private:
    void answer(QWidget *modal)
    {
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
    QList<TShown> m_shown;
};
