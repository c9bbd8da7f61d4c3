#pragma once

#include <QCollator>
#include <QString>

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

private:
    QCollator m_collator;
};
