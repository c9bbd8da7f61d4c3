#include "docrun.h"

#include "pdfexport.h"

#include "db/odbcerror.h"

#include <QFileInfo>
#include <QPagedPaintDevice>

TDocRun::TDocRun(const TDocSettings &settings, TDoc *doc, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_doc(doc)
    , m_builder(std::make_unique<TDocBuilder>())
{
}

TDocRun::~TDocRun()
{
    // The pages go before the builder whose sheet they were cut from.
    m_page.reset();
    m_paginator.reset();
    m_builder.reset();
}

TDocStep TDocRun::setup()
{
    TQueryHooks hooks;
    // The hook captures a guarded pointer and not this run, so it does nothing once the component
    // is gone.
    QPointer<TDoc> doc = m_doc;
    hooks.ExecuteQuery = [doc](const QString &name, TVarList &vars) {
        if (doc && doc->OnExecuteQuery)
            doc->OnExecuteQuery(name, vars);
    };
    m_builder->setHooks(hooks);
    // A run without a connection string is no failure: it goes on unconnected, with the host query
    // hook already in place.
    if (m_settings.ConnectionString.isEmpty())
        return {};
    try {
        m_builder->connectTo(m_settings.ConnectionString);
    } catch (const EODBCException &e) {
        return TDocStep::failed(e.message());
    }
    return {};
}

TDocStep TDocRun::buildFromTemplate()
{
    return m_builder->buildFromTemplate(m_settings.TemplateName, m_settings.Params);
}

TDocStep TDocRun::readDocument()
{
    return m_builder->readDocument(m_settings.DocumentFile);
}

TDocStep TDocRun::writeDocument()
{
    if (!m_builder->complete())
        return TDocStep::failed(QStringLiteral("Документ не построен."));
    const TDocStep step = m_builder->writeDocument(m_settings.DocumentFile);
    // The component hears of the save only after the file was written.
    if (step && m_doc && m_doc->OnSaveDocum)
        m_doc->OnSaveDocum(m_settings.DocumentKey);
    return step;
}

TDocStep TDocRun::paginate(TDocMonitor *monitor)
{
    if (!m_builder->complete())
        return TDocStep::failed(QStringLiteral("Документ не построен."));
    m_page.reset();
    m_pageIndex = -1;
    m_pageCount = 0;
    m_paginator = std::make_unique<TPaginator>(m_builder->sheet(), m_builder->lists().Queries,
                                               m_builder->lists().Vars, monitor, m_builder->stopFlag());
    int count = 0;
    const TDocStep step = m_paginator->countPages(count);
    if (step)
        m_pageCount = count;
    // The pages are cut again while the preview shows or prints them, from
    // its own commands: no window message may run in between and start
    // another cutting.
    m_paginator->setMonitor(nullptr);
    return step;
}

TWorkPlace *TDocRun::page(int index)
{
    if (index < 0 || index >= m_pageCount)
        return nullptr;
    if (index == m_pageIndex)
        return m_page.get();
    std::unique_ptr<TWorkPlace> cut;
    const TDocStep step = m_paginator->paginate(
        [&cut](std::unique_ptr<TWorkPlace> page, int) {
            cut = std::move(page);
            return false;
        },
        index, index);
    if (!step || !cut)
        return nullptr;
    m_page = std::move(cut);
    m_pageIndex = index;
    return m_page.get();
}

TDocStep TDocRun::print(QPagedPaintDevice &device)
{
    if (m_pageCount == 0)
        return TDocStep::failed(QStringLiteral("В документе нет страниц."));
    TPagePrinter printer(device);
    QString error;
    const int copies = std::max(m_settings.NumberCopies, 1);
    for (int copy = 0; copy < copies; ++copy) {
        const TDocStep step = m_paginator->paginate(
            [&](std::unique_ptr<TWorkPlace> page, int) { return printer.addPage(*page, &error); });
        if (!step)
            return step;
        if (!error.isEmpty())
            return TDocStep::failed(error);
    }
    if (!printer.finish(&error))
        return TDocStep::failed(error);
    return {};
}

TDocStep TDocRun::writePdf(const QString &path)
{
    const auto failed = [&path](const QString &error) {
        return TDocStep::failed(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, error));
    };
    if (m_pageCount == 0)
        return failed(QStringLiteral("no pages"));
    TPdfPageWriter pdf(path, false, title());
    QString error;
    const TDocStep step = m_paginator->paginate(
        [&](std::unique_ptr<TWorkPlace> page, int) { return pdf.addPage(*page, &error); });
    if (!step)
        return step;
    if (!error.isEmpty() || !pdf.finish(&error))
        return failed(error);
    return {};
}

QString TDocRun::title() const
{
    if (!m_settings.Title.isEmpty())
        return m_settings.Title;
    const QString file = m_settings.DocumentFile.isEmpty() ? m_settings.TemplateName : m_settings.DocumentFile;
    return QFileInfo(file).completeBaseName();
}

void TDocRun::closedPreview()
{
    if (m_closedTold)
        return;
    // Set before the event goes out, so a handler that leads back here does not send it twice.
    m_closedTold = true;
    if (m_doc && m_doc->OnClosedPrev)
        m_doc->OnClosedPrev(m_settings.DocumentKey);
}

void TDocRun::printerNotFound()
{
    if (m_doc && m_doc->OnPRNNotFound)
        m_doc->OnPRNNotFound();
}

TDocResult TDocRun::result(const TDocStep &step) const
{
    TDocResult r;
    // Copies only the state and message, the part that TDocResult shares with TDocStep.
    static_cast<TDocStep &>(r) = step;
    if (r.message.isEmpty() && r.state == TDocResult::Declined)
        r.message = QStringLiteral("Построение документа отменено.");
    else if (r.message.isEmpty() && r.state == TDocResult::Stopped)
        r.message = QStringLiteral("Построение документа прервано.");
    r.missing = m_builder->missing().names();
    return r;
}

TDocStep TDocRun::prepare(TDocMode mode)
{
    TDocStep step = setup();
    if (!step)
        return step;
    // Print only builds here, like Execute; the output is left to the caller. The save modes write
    // the file only after a successful build.
    switch (mode) {
    case TDocMode::Execute:
    case TDocMode::Print:
        return buildFromTemplate();
    case TDocMode::ExecuteSave:
    case TDocMode::ExecuteSaveNPrint:
        step = buildFromTemplate();
        return step ? writeDocument() : step;
    case TDocMode::ExecuteOpen:
    case TDocMode::ExecuteOpenNPrint:
        return readDocument();
    case TDocMode::ExecuteEdit:
        m_builder->clear();
        return {};
    }
    return {};
}

TDocResult TDocRun::runHeadless(TDocMode mode)
{
    TDocStep step = prepare(mode);
    if (!step)
        return result(step);
    const bool prints = mode == TDocMode::Print || mode == TDocMode::ExecuteSaveNPrint ||
                        mode == TDocMode::ExecuteOpenNPrint;
    // Execute without a PDF file only paginates; with one it also writes it. The printing modes
    // need that file here: without it they send the printer event and fail. ExecuteSave,
    // ExecuteOpen and ExecuteEdit skip this block.
    if (mode == TDocMode::Execute || prints) {
        step = paginate();
        if (step && (prints || !m_settings.PdfFile.isEmpty())) {
            if (m_settings.PdfFile.isEmpty()) {
                printerNotFound();
                step = TDocStep::failed(QStringLiteral("Нет принтера: документ не напечатан."));
            } else {
                step = writePdf(m_settings.PdfFile);
            }
        }
        // Sent for these modes even when paging or output failed, but not when prepare failed.
        closedPreview();
    }
    return result(step);
}
