#pragma once

#include <QByteArray>
#include <QString>

struct UCollator;

// The order of the reports' lists: Russian alphabetical order without regard
// to letter case, Ё with Е ("ёж" before "ель"), digits first and Cyrillic
// before Latin, as a Russian reader looks things up. It is the Russian
// collation of the Unicode collation algorithm (ICU's "ru" collator at the
// secondary strength, which leaves letter case aside), so it does not
// depend on the process locale, which the program never changes. Texts that
// compare equal in it are ordered by their code points after case folding,
// so only texts differing in letter case alone are equal.
//
// One object per thread: a walk's worker makes its own.
class TRussianOrder
{
public:
    TRussianOrder();
    ~TRussianOrder();
    TRussianOrder(const TRussianOrder &) = delete;
    TRussianOrder &operator=(const TRussianOrder &) = delete;

    // Negative, 0 or positive as `a` stands before, with or after `b`.
    int Compare(const QString &a, const QString &b) const;
    bool Less(const QString &a, const QString &b) const { return Compare(a, b) < 0; }

    // The place of one text in this order, made once so that sorting many
    // texts compares bytes (mostly the first sixteen, held in the key itself)
    // instead of collating each pair anew: two keys compare as Compare
    // compares their texts.
    class TKey
    {
    public:
        TKey() = default; // before every text
        int Compare(const TKey &other) const;
        bool operator<(const TKey &other) const { return Compare(other) < 0; }
        // The text case-folded, which tells the texts equal in this order.
        const QString &Folded() const { return m_folded; }

    private:
        friend class TRussianOrder;
        quint64 m_prefix[2] = {0, 0}; // the first bytes of the collation key, the first byte highest
        QByteArray m_bytes;   // the collation key
        QString m_folded;
        bool m_set = false;
    };
    TKey Key(const QString &text) const;

private:
    UCollator *m_collator = nullptr;
};
