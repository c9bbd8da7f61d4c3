/*
 * Turns notifications into text that tests can compare, and sets up the database sessions around
 * each test. The log installs itself as the main window, so broadcasts arrive in its event
 * handler; PathEntry formats paths for both the log and the expected values. The fixture starts
 * the program session before its own database session and ends them in reverse. Its helpers write
 * rows with plain SQL, past the records under test.
 */
#include "modeltest.h"

#include "model/windowmessages.h"

#include "db/connectionpool.h"
#include "db/sessionconnection.h"

#include <QCoreApplication>

TNotificationLog::TNotificationLog()
{
    SetMainWindow(this);
}

TNotificationLog::~TNotificationLog()
{
    // Later notifications must not reach a destroyed object.
    SetMainWindow(nullptr);
}

QString PathEntry(const TPathList &path)
{
    QString text = QStringLiteral("0432");
    for (const TPathEntry &entry : path)
        text += QStringLiteral(" %1:%2").arg(entry.first).arg(entry.second);
    return text;
}

bool TNotificationLog::event(QEvent *event)
{
    const TMessageEvent *message = AsMessage(event);
    if (!message || message->Msg() != Msg::Broadcast)
        return QObject::event(event);
    const auto number = quint32(message->WParam());
    // A non-zero parameter is a pointer to the path list. Zero falls through to the plain form and
    // is logged as "0432 0".
    if (number == Msg::PathChanged && message->LParam() != 0)
        entries.append(PathEntry(*ParamPointer<TPathList>(message->LParam())));
    else
        entries.append(QStringLiteral("%1 %2").arg(number, 4, 16, QLatin1Char('0')).arg(message->LParam()));
    return true;
}

void ModelDbTest::SetUp()
{
    DbTest::SetUp();
    // Without this, the sessions would be opened after a skipped or failed base setup.
    if (IsSkipped() || HasFatalFailure())
        return;
    m_program.emplace(connectionString());
    m_session = std::make_unique<TTestSession>(connectionString());
}

void ModelDbTest::TearDown()
{
    m_session.reset();
    m_program.reset();
    DbTest::TearDown();
}

int ModelDbTest::addItem(const QString &table, const QString &cipher, const QString &named)
{
    // The values go in unescaped, so they must not contain a quote. An omitted name is stored as
    // empty text, not NULL.
    db().exec(QStringLiteral("INSERT INTO %1 (cipher, named) VALUES ('%2', '%3')").arg(table, cipher, named));
    // The highest id is the new row only while nobody else inserts into the table.
    return db().intValue(QStringLiteral("SELECT Max(id) FROM ") + table);
}

int ModelDbTest::addLink(const QString &linkTable, int parent, int child, int num)
{
    db().exec(QStringLiteral("INSERT INTO %1 (id_parent, id_child, num) VALUES (%2, %3, %4)")
                  .arg(linkTable)
                  .arg(parent)
                  .arg(child)
                  .arg(num));
    return db().intValue(QStringLiteral("SELECT Max(id) FROM ") + linkTable);
}

QStringList ModelDbTest::links(const QString &linkTable)
{
    QStringList out;
    for (const QStringList &row : db().rows(QStringLiteral("SELECT id_parent, id_child FROM %1 ORDER BY id").arg(linkTable)))
        out.append(row.value(0) + u'>' + row.value(1));
    return out;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
