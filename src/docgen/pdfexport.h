#pragma once

#include <QList>
#include <QString>

#include <memory>

class QPainter;
class QPdfWriter;
class QSaveFile;
class TWorkPlace;

// Draws pages into a PDF file as they come, one page each, at the
// resolution of the first page's printer and on each page's paper.
// asOnScreen draws them as the screen shows them (white page, grid);
// otherwise as they are printed (header, footer and components only). The
// title goes into the file's properties. The file is written beside the
// target and takes its place only when finished, so a failed or abandoned
// export leaves the previous file as it was.
class TPdfPageWriter
{
public:
    TPdfPageWriter(const QString &path, bool asOnScreen, const QString &title);
    ~TPdfPageWriter();
    TPdfPageWriter(const TPdfPageWriter &) = delete;
    TPdfPageWriter &operator=(const TPdfPageWriter &) = delete;

    // False with the reason when the file cannot be written.
    bool addPage(TWorkPlace &page, QString *error = nullptr);
    bool finish(QString *error = nullptr);

private:
    bool begin(const TWorkPlace &first, QString *error);

    QString m_path;
    bool m_asOnScreen;
    QString m_title;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
    bool m_failed = false;
};

// All the given pages into a PDF file; false with the reason when the file
// cannot be written.
bool exportPdf(const QString &path, const QList<TWorkPlace *> &pages, bool asOnScreen, const QString &title,
               QString *error = nullptr);
