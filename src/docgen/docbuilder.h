#pragma once

#include "dm.h"
#include "docmonitor.h"
#include "printerinfo.h"
#include "queryrunner.h"
#include "templatefile.h"
#include "workplace.h"

#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"
#include "db/odbcstatement.h"

#include <QObject>
#include <QStringList>

// Turns a template into a filled document on one long sheet, without any
// window: the document's own connection, the template's lists (variables,
// styles, named queries), the sheet and the expression functions. The
// document editor wraps one; the command line and the tests use it as it
// is. The builder is the sheet's owner window: it answers the sheet's
// substitution messages while a template is being built, and only then, so
// that finished texts (a document read from a file, an edited text) are
// never substituted again.
class TDocBuilder : public QObject
{
    Q_OBJECT

public:
    explicit TDocBuilder(QObject *parent = nullptr);
    ~TDocBuilder() override;

    // Disconnects, takes the connection string and connects again; raises
    // the driver's EODBCException.
    void connectTo(const QString &connectionString);
    TODBCConnection &connection() { return m_connection; }
    TODBCStatement &statement() { return m_statement; }

    void setMonitor(TDocMonitor *monitor) { m_monitor = monitor; }
    TDocMonitor *monitor() const { return m_monitor; }
    // Builder queries without a hook of their own are made by the query
    // builder from its tables, on the document's database.
    void setHooks(const TQueryHooks &hooks);
    // The printer the sheet is laid out for (PDF output by default).
    void setPrinter(const TPrinterInfo &printer);

    TWorkPlace &sheet() { return *m_sheet; }
    const TWorkPlace &sheet() const { return *m_sheet; }
    TTemplateData &lists() { return m_lists; }
    const TTemplateData &lists() const { return m_lists; }
    TFun &fun() { return m_fun; }
    TMissingNames &missing() { return m_missing; }

    // Empties the sheet and the lists.
    void clear();
    // The whole build: clear, read the template, assign the parameters, run
    // the named queries, build the page.
    TDocStep buildFromTemplate(const QString &templatePath, const QStringList &params);
    TDocStep readTemplate(const QString &path);
    // The i-th parameter becomes the value of the i-th variable; missing
    // ones leave empty values, extra ones are ignored.
    static void assignParams(TVarList &vars, const QStringList &params);
    TDocStep runQueries();
    TDocStep buildPage();

    // A document file onto the cleared sheet, as it stands.
    TDocStep readDocument(const QString &path);
    TDocStep writeDocument(const QString &path);

    // True once a build or a read has put a whole document on the sheet.
    bool complete() const { return m_complete; }
    // The editor's sheet is a whole document as it stands, edited or not.
    void markComplete() { m_complete = true; }

    // Stops a running build between two rows; the build then reports
    // Stopped and leaves no half document behind.
    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }
    const bool *stopFlag() const { return &m_stop; }

protected:
    bool event(QEvent *e) override;

private:
    friend class TDocFiller;

    TODBCEnvironment m_environment;
    TODBCConnection m_connection;
    TODBCStatement m_statement;
    TTemplateData m_lists;
    TWorkPlace *m_sheet;
    TFun m_fun;
    TMissingNames m_missing;
    TDocMonitor *m_monitor = nullptr;
    TQueryHooks m_hooks;
    bool m_stop = false;
    bool m_substituting = false;
    // What stopped the substitution of the text being set.
    QString m_substitutionError;
    bool m_complete = false;
    int m_row = -1; // selection row of the insertion row being filled
    int m_tableSteps = 0;
};
