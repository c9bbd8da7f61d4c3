/*
 * Finds variables by a linear scan, so the first of several equal names wins.
 */
#include "varlist.h"

#include "docmonitor.h"

int TVarList::indexOf(const QString &name) const
{
    for (std::size_t i = 0; i < m_vars.size(); ++i)
        if (m_vars[i].Name == name)
            return int(i);
    return -1;
}

TVar *TVarList::find(const QString &name)
{
    const int i = indexOf(name);
    if (i < 0) {
        if (m_missing)
            m_missing->report(name);
        return nullptr;
    }
    // The pointer goes stale once add or insert makes the vector move its elements.
    return &m_vars[i];
}

const TVar *TVarList::find(const QString &name) const
{
    return const_cast<TVarList *>(this)->find(name);
}
