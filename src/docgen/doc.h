#pragma once

#include "docstep.h"
#include "varlist.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TDocRun;

// The execution modes of a run: what happens after the document is built
// or read.
enum class TDocMode {
    Execute,           // build from the template, then preview
    Print,             // build, then paginate, print and close
    ExecuteSave,       // build and write the document file
    ExecuteSaveNPrint, // build, write the document file, print
    ExecuteOpen,       // read the document file and show it in the editor
    ExecuteOpenNPrint, // read the document file, print
    ExecuteEdit,       // an empty editor
};
// "Execute", "Print", ... and back; nothing for an unknown name.
QString DocModeName(TDocMode mode);
std::optional<TDocMode> DocModeFromName(const QString &name);

using TExecuteQueryEvent = std::function<void(const QString &Name, TVarList &VarsOut)>;
using TClosedPrevEvent = std::function<void(qintptr p)>;
using TNotifyEvent = std::function<void()>;

// What a run copies from its component when it starts, so that a run that
// outlives the call (MdiType) is not changed by later assignments.
struct TDocSettings
{
    QStringList Params;
    QString TemplateName;
    QString ConnectionString;
    bool SelectPrinter = true;
    int NumberCopies = 1;
    bool MdiType = false;
    qintptr DocumentKey = 0;
    QObject *MainWindow = nullptr;
    // The document file of the modes that read or write one.
    QString DocumentFile;
    // The name the print job and a PDF file carry; empty: the file's name.
    QString Title;
    // Without a printer (no windows), "printing" writes this PDF file.
    QString PdfFile;
};

// How a run ended. A stopped or failed run never counts as a document.
struct TDocResult : TDocStep
{
    // Variables and fields the template asked for and did not find.
    QStringList missing;
};

// The one entry point through which the program produces a document: a
// non-visual component that is given a template, a connection string and
// parameters, and asked to run. The caller answers the template's host
// queries (OnExecuteQuery) and hears when the preview has been closed or a
// document saved. Events go to the component that started the run, while
// it exists.
class TDoc : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList Params READ Params WRITE setParams)
    Q_PROPERTY(QString TemplateName READ TemplateName WRITE setTemplateName)
    Q_PROPERTY(QString ConnectionString READ ConnectionString WRITE setConnectionString)
    Q_PROPERTY(bool SelectPrinter READ SelectPrinter WRITE setSelectPrinter)
    Q_PROPERTY(int NumberCopies READ NumberCopies WRITE setNumberCopies)
    Q_PROPERTY(bool MdiType READ MdiType WRITE setMdiType)
    Q_PROPERTY(QString Title READ Title WRITE setTitle)

public:
    explicit TDoc(QObject *owner = nullptr);
    ~TDoc() override;

    const QStringList &Params() const { return m_settings.Params; }
    void setParams(const QStringList &params) { m_settings.Params = params; }
    const QString &TemplateName() const { return m_settings.TemplateName; }
    void setTemplateName(const QString &path) { m_settings.TemplateName = path; }
    const QString &ConnectionString() const { return m_settings.ConnectionString; }
    void setConnectionString(const QString &text) { m_settings.ConnectionString = text; }
    bool SelectPrinter() const { return m_settings.SelectPrinter; }
    void setSelectPrinter(bool on) { m_settings.SelectPrinter = on; }
    int NumberCopies() const { return m_settings.NumberCopies; }
    void setNumberCopies(int n) { m_settings.NumberCopies = std::max(n, 1); }
    bool MdiType() const { return m_settings.MdiType; }
    void setMdiType(bool on) { m_settings.MdiType = on; }
    // The print job's and the PDF file's title (the document's name, or the
    // item's the document is made for); empty: the name of the template or
    // the document file.
    const QString &Title() const { return m_settings.Title; }
    void setTitle(const QString &title) { m_settings.Title = title; }

    // Handed back with OnClosedPrev and OnSaveDocum; 0 unless the host sets it.
    qintptr DocumentKey() const { return m_settings.DocumentKey; }
    void setDocumentKey(qintptr key) { m_settings.DocumentKey = key; }
    // The owner of MDI children.
    QObject *MainWindow() const { return m_settings.MainWindow; }
    void setMainWindow(QObject *window) { m_settings.MainWindow = window; }

    TExecuteQueryEvent OnExecuteQuery;
    TClosedPrevEvent OnClosedPrev;
    TClosedPrevEvent OnSaveDocum;
    TNotifyEvent OnPRNNotFound;

    // Builds the document from the template and opens the preview: modal
    // (returns when it is closed) or, with MdiType, as an MDI child
    // (returns at once). Without the generator's windows (the command line)
    // the document is built and paginated and, when PdfFile is set, written.
    TDocResult Execute();
    // Any mode; documentFile for the modes that read or write one.
    TDocResult ExecuteMode(TDocMode mode, const QString &documentFile = QString());
    // Builds, paginates and writes every page to a PDF file, without any
    // window: the work of the command line. With a document file, that
    // document is read instead of building the template.
    TDocResult ExecutePdf(const QString &pdfFile, const QString &documentFile = QString());

    // The settings a run copies.
    TDocSettings settings() const { return m_settings; }

private:
    TDocSettings m_settings;
};

// The generator's windows (the preview, later the editor), installed by the
// window library at program start. Without them runs are headless.
class TDocWindows
{
public:
    virtual ~TDocWindows() = default;
    // Carries out the mode in windows; the run belongs to them from now on.
    virtual TDocResult start(std::unique_ptr<TDocRun> run, TDocMode mode) = 0;
};
void SetDocWindows(TDocWindows *windows);
TDocWindows *DocWindows();
