#include "varlist.h"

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
    return i < 0 ? nullptr : &m_vars[i];
}

const TVar *TVarList::find(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : &m_vars[i];
}
