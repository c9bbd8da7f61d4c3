/*
 * Generator messages that reach the object are unpacked into entries in the order they arrive, and
 * tests then count or filter them by message number. When a substitute function is set, the three
 * substitution messages also have their string rewritten in place, inside the object that the
 * message points to.
 */
#pragma once

#include "docgen/genmessage.h"

#include <QList>
#include <QObject>

#include <functional>

// An owner window for tests: records the generator messages it receives
// and can answer substitution requests.
class MessageLog : public QObject
{
public:
    struct Entry
    {
        int msg;
        quintptr wParam;
        qintptr lParam;
    };

    QList<Entry> entries;
    std::function<QString(const QString &)> substitute;

    int count(int msg) const
    {
        int n = 0;
        for (const Entry &e : entries)
            n += e.msg == msg;
        return n;
    }
    QList<Entry> only(int msg) const
    {
        QList<Entry> out;
        for (const Entry &e : entries)
            if (e.msg == msg)
                out << e;
        return out;
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != TGenMessage::eventType())
            return QObject::event(e);
        auto *m = static_cast<TGenMessage *>(e);
        entries << Entry{m->msg(), m->wParam(), m->lParam()};
        // The entry is logged first, so a substitution request is counted even when no function is
        // set and its text stays as it was.
        if (substitute && (m->msg() == GM_SUBSTITUTE || m->msg() == GM_SUBSTHEADER || m->msg() == GM_SUBSTFOOTER)) {
            auto *s = m->wParamAs<TStrObj>();
            s->Str = substitute(s->Str);
        }
        m->accept();
        return true;
    }
};
