/*
 * Streams finished pages into one PDF through three chained objects: a painter draws into a PDF
 * writer, which writes to a save file. The first addPage() opens the chain with that page's
 * resolution and paper, and later calls start a new PDF page each. finish() closes the chain in
 * order and commits, and exportPdf() runs the whole sequence over a list.
 */
#include "pdfexport.h"

#include "textfile.h"
#include "workplace.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

TPdfPageWriter::TPdfPageWriter(const QString &path, bool asOnScreen, const QString &title)
    : m_path(path)
    , m_asOnScreen(asOnScreen)
    , m_title(title)
{
}

TPdfPageWriter::~TPdfPageWriter()
{
    // An export left unfinished leaves the target as it was.
    if (m_painter && m_painter->isActive())
        m_painter->end();
    // finish() resets m_file after a successful commit, so only an uncommitted file is cancelled
    // here.
    if (m_file)
        m_file->cancelWriting();
}

bool TPdfPageWriter::begin(const TWorkPlace &first, QString *error)
{
    if (!isRegularFileTarget(m_path, error))
        return false;
    m_file = std::make_unique<QSaveFile>(m_path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        if (error)
            *error = m_file->errorString();
        return false;
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setCreator(QStringLiteral("Tavrel"));
    m_writer->setTitle(m_title);
    // The resolution is set once for the whole file; addPage() later changes only the page layout.
    m_writer->setResolution(first.printer().dpiY());
    m_writer->setPageLayout(first.printer().pageLayout());
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get())) {
        if (error)
            *error = QStringLiteral("cannot draw into %1").arg(m_path);
        return false;
    }
    return true;
}

bool TPdfPageWriter::addPage(TWorkPlace &page, QString *error)
{
    if (m_failed)
        return false;
    if (m_pages == 0) {
        if (!begin(page, error)) {
            m_failed = true;
            return false;
        }
    } else {
        // A new layout applies to the page that newPage() starts, so it must be set first.
        m_writer->setPageLayout(page.printer().pageLayout());
        m_writer->newPage();
    }
    if (m_asOnScreen)
        page.paintPage(*m_painter);
    else
        page.printPage(*m_painter);
    ++m_pages;
    return true;
}

bool TPdfPageWriter::finish(QString *error)
{
    if (m_failed)
        return false;
    if (m_pages == 0) {
        if (error)
            *error = QStringLiteral("no pages");
        return false;
    }
    // From here on addPage() and a second finish() return false before they reach the painter or
    // the writer.
    m_failed = true; // finished either way
    if (!m_painter->end()) {
        if (error)
            *error = QStringLiteral("cannot draw into %1").arg(m_path);
        return false;
    }
    // The writer goes before the commit, so nothing can still write to the file when it replaces
    // the target.
    m_writer.reset();
    if (!m_file->commit()) {
        if (error)
            *error = m_file->errorString();
        return false;
    }
    m_file.reset();
    return true;
}

bool exportPdf(const QString &path, const QList<TWorkPlace *> &pages, bool asOnScreen, const QString &title,
               QString *error)
{
    if (pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("no pages");
        return false;
    }
    TPdfPageWriter writer(path, asOnScreen, title);
    for (TWorkPlace *page : pages)
        if (!writer.addPage(*page, error))
            return false;
    return writer.finish(error);
}
