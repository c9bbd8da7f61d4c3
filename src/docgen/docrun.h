#pragma once

#include "doc.h"
#include "docbuilder.h"
#include "paginator.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QPagedPaintDevice;

// One run of a document component: its own builder (connection, lists,
// sheet) and, once paginated, its page count; pages are cut from the sheet
// when they are wanted, one shown page at a time, and printed or written
// as they come. The settings are copied at the
// start; the component is held by a guarded pointer, so that a run that
// outlives it sends its events nowhere. Each step reports whether it
// succeeded, and the modes go on only after a complete build: a stopped or
// failed build is never saved, printed or previewed.
class TDocRun : public QObject
{
    Q_OBJECT

public:
    TDocRun(const TDocSettings &settings, TDoc *doc, QObject *parent = nullptr);
    ~TDocRun() override;

    const TDocSettings &settings() const { return m_settings; }
    TDoc *doc() const { return m_doc.data(); }
    TDocBuilder &builder() { return *m_builder; }
    // Pages of the paginated document (0 before pagination).
    int pageCount() const { return m_pageCount; }
    // The page at a 0-based index, kept until another page is asked for;
    // null outside the document.
    TWorkPlace *page(int index);

    // Connects the builder's connection (when a connection string is given)
    // and hooks the component's host queries to the builder.
    TDocStep setup();
    TDocStep buildFromTemplate();
    TDocStep readDocument();
    // Writes the document file and tells the component.
    TDocStep writeDocument();
    // Counts the pages, the monitor hearing of the progress; the pages are
    // cut later, when they are shown, printed or written.
    TDocStep paginate(TDocMonitor *monitor = nullptr);
    // Every copy of every page onto a printer or a PDF writer.
    TDocStep print(QPagedPaintDevice &device);
    TDocStep writePdf(const QString &path);
    // The print job's and the PDF file's title: the component's Title, or
    // else the name of the document file or the template.
    QString title() const;

    // Carries a whole mode out without windows.
    TDocResult runHeadless(TDocMode mode);
    // The steps of a mode up to the window's part: the build or read, and
    // the document file where the mode writes one.
    TDocStep prepare(TDocMode mode);

    // Tells the component, once, that the preview has been closed.
    void closedPreview();
    // The component's OnPRNNotFound.
    void printerNotFound();

    TDocResult result(const TDocStep &step) const;

private:
    TDocSettings m_settings;
    QPointer<TDoc> m_doc;
    std::unique_ptr<TDocBuilder> m_builder;
    std::unique_ptr<TPaginator> m_paginator;
    int m_pageCount = 0;
    std::unique_ptr<TWorkPlace> m_page; // the page last asked for
    int m_pageIndex = -1;
    bool m_closedTold = false;
};
