#include "pdfexport.h"

#include "textfile.h"
#include "workplace.h"

#include <QSaveFile>
#include <QPainter>
#include <QPdfWriter>

bool exportPdf(const QString &path, const QList<TWorkPlace *> &pages, bool asOnScreen, const QString &title,
               QString *error)
{
    if (pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("no pages");
        return false;
    }
    if (!isRegularFileTarget(path, error))
        return false;
    // Written beside the target and put in its place only when whole, so a
    // failed export leaves the previous file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QPdfWriter writer(&file);
    writer.setCreator(QStringLiteral("Tavrel"));
    writer.setTitle(title);
    const TPrinterInfo &first = pages.first()->printer();
    writer.setResolution(first.dpiY());
    writer.setPageLayout(first.pageLayout());
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("cannot draw into %1").arg(path);
        return false;
    }
    for (qsizetype i = 0; i < pages.size(); ++i) {
        TWorkPlace *page = pages[i];
        if (i > 0) {
            writer.setPageLayout(page->printer().pageLayout());
            writer.newPage();
        }
        if (asOnScreen)
            page->paintPage(painter);
        else
            page->printPage(painter);
    }
    if (!painter.end()) {
        file.cancelWriting();
        if (error)
            *error = QStringLiteral("cannot draw into %1").arg(path);
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
