#pragma once

#include "childrencache.h"

#include "model/izd.h"
#include "model/pathlist.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

class TStructureReader;

// Finds every place of the items that match (a cipher or name holding a
// text, a kind) under the products, in tree order: the
// structure is read through the children cache, each unit once however
// often it is shared, and the places are counted per unit, so that a
// structure whose shared units make millions of places costs no more than
// its links. The k-th place is found by going down the counts.
class TStructureSearch
{
public:
    explicit TStructureSearch(TStructureReader *reader);

    using TMatch = std::function<bool(const TIzd &item)>;

    // Starts a search under the products (in their order) for the items that
    // match, named by `key`; `done` runs when every unit below them has been
    // read (not after Stop).
    void Start(const QList<TIzdNode> &products, const QString &key, TMatch match, std::function<void()> done);
    void Stop();
    bool Running() const { return m_running; }
    // The key of the search started last; empty before the first.
    const QString &Key() const { return m_key; }

    // Once done: how many places there are, and the path of one (the place
    // first, its product last).
    qint64 Count() const { return m_count; }
    TPathList Place(qint64 index) const;
    // The index of the first place at the path or after it in tree order
    // (Count() when there is none); `after` leaves out the path's own node
    // (what is below it comes after it).
    qint64 PlaceFrom(const TPathList &path, bool after) const;

    // Units read so far (for a progress indication).
    int UnitsRead() const { return m_cache.UnitsRead(); }
    // A unit changed: a later search reads it again; or everything.
    void Forget(const TPathEntry &unit) { m_cache.Forget(unit); }
    void ForgetAll()
    {
        Stop();
        m_cache.Clear();
    }
    std::function<void(const QString &error)> &OnError() { return m_cache.OnError; }
    // After every unit read (interface thread).
    std::function<void()> OnProgress;

    // Once done: the places below the unit (not counting the unit itself).
    qint64 Below(const TPathEntry &unit) const { return m_below.value(unit); }
    bool Matches(const TIzd &item) const { return m_match && m_match(item); }

    // A cipher or a name holding the text, letter case ignored as the lists
    // filter.
    static TMatch TextMatch(const QString &text);

private:
    void readLevel(const QList<TPathEntry> &units);
    void finish();
    // Places below the unit (not the unit itself); memoised.
    qint64 countBelow(const TPathEntry &unit);
    bool isUnit(const TIzd &item) const;

    TChildrenCache m_cache;
    QList<TIzdNode> m_products;
    QString m_key;
    TMatch m_match;
    bool m_running = false;
    std::function<void()> m_done;
    QHash<TPathEntry, qint64> m_below;
    QSet<TPathEntry> m_counting; // against a cycle in the data
    qint64 m_count = 0;
    int m_generation = 0;
};
