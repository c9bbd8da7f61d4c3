/*
 * Runs poppler's command line tools as child processes and turns what they print or draw into
 * values a test can compare. The PDF readers look their tool up with PopplerTool and start it
 * through run(), then parse its standard output, except for the page image, which is loaded from a
 * file the tool writes. The line finders start no process: they scan an image already rendered, so
 * they need the same dpi that PdfPageImage was given, as that is their only scale from pixels to
 * mm.
 */
#include "pdftools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Blocks for up to 60 seconds. `ok` needs all three conditions, since a tool that could not start
// or timed out has no exit code worth reading. The output comes back whatever the outcome, so a
// caller that passes no `ok` cannot tell failure from a document without text.
QByteArray run(const QString &program, const QStringList &arguments, bool *ok = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

// The point must lie inside the image. Grey 127 still counts as dark, 128 does not.
bool dark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

// Runs of dark pixels along each pixel line; `vertical` walks columns.
QList<TFoundLine> lines(const QImage &page, int dpi, double minLength, bool vertical)
{
    const double mmPerPixel = 25.4 / dpi;
    // Rounds down, so a run may fall short by less than a pixel: at 300 dpi, 10 mm is 118.1 pixels
    // and 118 are enough.
    const int minPixels = int(minLength / mmPerPixel);
    const int across = vertical ? page.width() : page.height();
    const int along = vertical ? page.height() : page.width();
    struct TRun
    {
        int at, from, to;
    };
    QList<TRun> runs;
    for (int a = 0; a < across; ++a) {
        int start = -1;
        // Goes one step past the last pixel, where isDark is false without reading the image, so
        // that a run touching the page edge is closed too.
        for (int b = 0; b <= along; ++b) {
            const bool isDark = b < along && (vertical ? dark(page, a, b) : dark(page, b, a));
            if (isDark && start < 0)
                start = b;
            if (!isDark && start >= 0) {
                // `b` is the first pixel after the run, so `to` is exclusive and the length needs
                // no + 1.
                if (b - start >= minPixels)
                    runs.append({a, start, b});
                start = -1;
            }
        }
    }
    // Runs on neighbouring pixel lines that overlap make one line.
    QList<TFoundLine> found;
    // Runs arrive in order of `at`, so comparing with the last run of a group is enough to see
    // whether the group reaches this pixel line.
    QList<QList<TRun>> groups;
    for (const TRun &run : runs) {
        bool joined = false;
        for (QList<TRun> &group : groups) {
            const TRun &last = group.last();
            // The ends are exclusive: 10 to 50 and 50 to 90 only touch and stay apart.
            if (run.at - last.at <= 1 && run.from < last.to && last.from < run.to) {
                group.append(run);
                joined = true;
                break;
            }
        }
        if (!joined)
            groups.append({run});
    }
    for (const QList<TRun> &group : groups) {
        double at = 0;
        int from = group.first().from, to = group.first().to;
        for (const TRun &run : group) {
            at += run.at;
            from = std::min(from, run.from);
            to = std::max(to, run.to);
        }
        at /= group.size();
        found.append({(at + 0.5) * mmPerPixel, from * mmPerPixel, to * mmPerPixel});
    }
    // Groups stand in order of their first run, not their centre: one over 10 to 14 is centred on
    // 12, yet comes before a single line at 11.
    std::sort(found.begin(), found.end(), [](const TFoundLine &a, const TFoundLine &b) { return a.At < b.At; });
    return found;
}

} // namespace

QString PopplerTool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QString PdfText(const QString &pdf, int page)
{
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // The dash sends the text to standard output, which is what run() returns.
    arguments << pdf << QStringLiteral("-");
    return QString::fromUtf8(run(PopplerTool("pdftotext"), arguments));
}

QList<TPdfWord> PdfWords(const QString &pdf, int page)
{
    const QString html = QString::fromUtf8(run(PopplerTool("pdftotext"),
                                               {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                                QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")}));
    constexpr double mmPerPoint = 25.4 / 72;
    // Without a match the captures are empty and convert to 0, giving a page size of 0 by 0.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("<page width=\"([-\\d.]+)\" height=\"([-\\d.]+)\"")).match(html);
    const QSizeF pageSize(size.captured(1).toDouble() * mmPerPoint, size.captured(2).toDouble() * mmPerPoint);
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">([^<]*)</word>"));
    QList<TPdfWord> words;
    for (const QRegularExpressionMatch &match : word.globalMatch(html)) {
        const QPointF topLeft(match.captured(1).toDouble() * mmPerPoint, match.captured(2).toDouble() * mmPerPoint);
        const QPointF bottomRight(match.captured(3).toDouble() * mmPerPoint, match.captured(4).toDouble() * mmPerPoint);
        QString text = match.captured(5);
        // The ampersand has to come last: "&amp;lt;" stands for the text "&lt;", and decoding it
        // first would end in "<".
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.append({text, QRectF(topLeft, bottomRight), pageSize});
    }
    return words;
}

QStringList PdfFonts(const QString &pdf)
{
    const QStringList lines = QString::fromUtf8(run(PopplerTool("pdffonts"), {pdf})).split(u'\n');
    QStringList fonts;
    // Skips the two heading lines of the table; output shorter than that gives an empty list.
    for (const QString &line : lines.mid(2)) {
        QString name = line.section(u' ', 0, 0, QString::SectionSkipEmpty);
        // "ABCDEF+Arial" becomes "Arial". The size check keeps index 6 in range and leaves at
        // least one character of the name.
        if (name.size() > 7 && name[6] == u'+')
            name = name.mid(7);
        if (!name.isEmpty())
            fonts.append(name);
    }
    return fonts;
}

int PdfPageCount(const QString &pdf)
{
    bool ok = false;
    const QString info = QString::fromUtf8(run(PopplerTool("pdfinfo"), {pdf}, &ok));
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return ok && match.hasMatch() ? match.captured(1).toInt() : -1;
}

QImage PdfPageImage(const QString &pdf, int page, int dpi)
{
    // The directory is deleted on return, so the image has to be loaded before that.
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    bool ok = false;
    // -gray gives a .pgm file and -singlefile keeps the page number out of its name, so the path
    // read below is known beforehand. With anti-aliasing off, thin strokes do not fade into greys
    // that dark() would miss.
    run(PopplerTool("pdftoppm"),
        {QStringLiteral("-gray"), QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"),
         QStringLiteral("no"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
         QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), pdf, base},
        &ok);
    return ok ? QImage(base + QStringLiteral(".pgm")) : QImage();
}

QList<TFoundLine> VerticalLines(const QImage &page, int dpi, double minLength)
{
    return lines(page, dpi, minLength, true);
}

QList<TFoundLine> HorizontalLines(const QImage &page, int dpi, double minLength)
{
    return lines(page, dpi, minLength, false);
}
