#pragma once

// Shared pieces of the record tests: stand-ins for the window layer (edit
// controls, the duplicate question, a main window that logs every
// notification) and a database fixture with the pool and the session set up.

#include "dbtest.h"
#include "programsession.h"
#include "testsession.h"

#include "model/duplicatequestion.h"
#include "model/kvocontrol.h"
#include "model/pathlist.h"

#include <optional>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// A line edit or spin box.
class TEditStub : public TKVOTextControl
{
public:
    QString text;
    QString KVOText() const override { return text; }
    void SetKVOText(const QString &value) override { text = value; }
};

// A date box.
class TDateStub : public TKVODateControl
{
public:
    TDateTime date = 0;
    TDateTime KVODate() const override { return date; }
    void SetKVODate(TDateTime value) override { date = value; }
};

// Answers the duplicate question and remembers what was asked.
class TQuestionStub : public TDuplicateQuestion
{
public:
    explicit TQuestionStub(TQuestionAnswer answer) : answer(answer) {}
    TQuestionAnswer Ask(const QString &text, const QString &caption) override
    {
        asked.append(caption + QStringLiteral(" | ") + text);
        return answer;
    }
    TQuestionAnswer answer;
    QStringList asked;
};

// Installed as the main window: logs each broadcast request as "08dd 12",
// a path notification as "0432 CE:5 Izdelie:1" (or "0432 0").
class TNotificationLog : public QObject
{
public:
    TNotificationLog();
    ~TNotificationLog() override;
    QStringList entries;

protected:
    bool event(QEvent *event) override;
};

// "0432" followed by the entries of a path list, as the log writes it.
QString PathEntry(const TPathList &path);

class ModelDbTest : public DbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    TTestSession &db() { return *m_session; }
    // A row written directly; returns its id.
    int addItem(const QString &table, const QString &cipher, const QString &named = QString());
    int addLink(const QString &linkTable, int parent, int child, int num = 1);
    int count(const QString &sql) { return db().intValue(sql); }
    // "parent>child" for every row of the link table, in id order.
    QStringList links(const QString &linkTable);

    TNotificationLog log;

private:
    std::optional<TProgramSession> m_program;
    std::unique_ptr<TTestSession> m_session;
};
