#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <stdexcept>

// What a structure walk needs from its caller besides the connection: a stop
// flag that another thread may set, and a progress report of the units
// whose children have been read so far (called on the walking thread).
struct TWalkControl
{
    const std::atomic<bool> *Stop = nullptr;
    std::function<void(int unitsRead)> Progress;

    bool Stopped() const { return Stop && Stop->load(std::memory_order_acquire); }
};

// A walk that cannot give a sound answer: a cycle in the structure, a total
// beyond 64 bits. The message is one line for the user.
class EWalkError : public std::runtime_error
{
public:
    explicit EWalkError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// An assembly unit contains itself through the units named, in order (the
// first one again at the end is left out).
class EStructureCycle : public EWalkError
{
public:
    explicit EStructureCycle(const QStringList &units);
    const QStringList &units() const { return m_units; }

private:
    QStringList m_units;
};

// The total of an item does not fit into 64 bits.
class EQuantityOverflow : public EWalkError
{
public:
    explicit EQuantityOverflow(const QString &item);
};

// The stop flag was set: the walk has no answer.
class EWalkStopped : public std::exception
{
public:
    const char *what() const noexcept override { return "walk stopped"; }
};
