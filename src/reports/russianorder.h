#pragma once

#include <QCollator>
#include <QString>

#include <optional>

// The order of the reports' lists: Russian alphabetical order without regard
// to letter case, Ё with Е ("ёж" before "ель"), digits first and Cyrillic
// before Latin, as a Russian reader looks things up. It is the Russian
// collation of the Unicode collation algorithm (through QCollator on ICU),
// so it does not depend on the process locale, which the program never
// changes. Texts that compare equal in it are ordered by their code points
// after case folding, so only texts differing in letter case alone are
// equal.
//
// One object per thread: a walk's worker makes its own.
class TRussianOrder
{
public:
    TRussianOrder();

    // Negative, 0 or positive as `a` stands before, with or after `b`.
    int Compare(const QString &a, const QString &b) const;
    bool Less(const QString &a, const QString &b) const { return Compare(a, b) < 0; }

    // The place of one text in this order, made once so that sorting many
    // texts compares bytes instead of collating each pair anew: two keys
    // compare as Compare compares their texts.
    class TKey
    {
    public:
        TKey() = default; // before every text
        int Compare(const TKey &other) const;
        bool operator<(const TKey &other) const { return Compare(other) < 0; }

    private:
        friend class TRussianOrder;
        TKey(QCollatorSortKey key, QString folded) : m_key(std::move(key)), m_folded(std::move(folded)) {}
        std::optional<QCollatorSortKey> m_key;
        QString m_folded;
    };
    TKey Key(const QString &text) const { return TKey(m_collator.sortKey(text), text.toCaseFolded()); }

private:
    QCollator m_collator;
};
