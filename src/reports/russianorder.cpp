#include "russianorder.h"

#include <QLocale>

TRussianOrder::TRussianOrder() : m_collator(QLocale(QLocale::Russian, QLocale::Russia))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
    m_collator.setIgnorePunctuation(false);
}

int TRussianOrder::Compare(const QString &a, const QString &b) const
{
    if (const int order = m_collator.compare(a, b))
        return order;
    return a.toCaseFolded().compare(b.toCaseFolded());
}

int TRussianOrder::TKey::Compare(const TKey &other) const
{
    if (!m_key || !other.m_key)
        return int(bool(m_key)) - int(bool(other.m_key));
    if (const int order = m_key->compare(*other.m_key))
        return order;
    return m_folded.compare(other.m_folded);
}
