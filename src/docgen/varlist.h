#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class TMissingNames;

// Type codes of variables.
enum TVarType { vtInteger = 0, vtNumber = 1, vtString = 2, vtDate = 3 };

// One variable: a document variable that the caller fills, or an input or
// output variable of a named query.
struct TVar
{
    QString Name;
    QString Column;   // output variable: the result column it reads
    int Reserved = 0; // stored, not used
    int Type = vtString;
    bool Flag = false;
    QString Source;   // input variable: the document variable it takes its value from
    QString Value;
    QStringList Values; // one per result row

    friend bool operator==(const TVar &, const TVar &) = default;
};

// An ordered list of variables.
class TVarList
{
public:
    int count() const { return int(m_vars.size()); }
    bool isEmpty() const { return m_vars.empty(); }
    TVar &operator[](int i) { return m_vars.at(i); }
    const TVar &operator[](int i) const { return m_vars.at(i); }
    void add(const TVar &v) { m_vars.push_back(v); }
    void insert(int i, const TVar &v) { m_vars.insert(m_vars.begin() + i, v); }
    // Exact, case-sensitive name comparison; -1 when there is none.
    int indexOf(const QString &name) const;
    // The first variable of that name, or null; a name that is not there is
    // reported to the missing-name list when one is set.
    TVar *find(const QString &name);
    const TVar *find(const QString &name) const;
    void setMissingNames(TMissingNames *missing) { m_missing = missing; }

    auto begin() { return m_vars.begin(); }
    auto end() { return m_vars.end(); }
    auto begin() const { return m_vars.begin(); }
    auto end() const { return m_vars.end(); }

    friend bool operator==(const TVarList &a, const TVarList &b) { return a.m_vars == b.m_vars; }

private:
    std::vector<TVar> m_vars;
    TMissingNames *m_missing = nullptr;
};
