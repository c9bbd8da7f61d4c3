/*
 * Holds the editor's decisions as plain functions without windows or state; the zoom steps and
 * file name rules take values and return values, and only the save check looks at the disk.
 */
#include "editrules.h"

#include "textfile.h"

#include <QFileInfo>

#include <algorithm>

namespace editrules {

int zoomIn(int percent)
{
    // The clamp also brings back a value already out of range: 150 gives 100.
    return std::clamp(percent + ZoomStep, ZoomMin, ZoomMax);
}

int zoomOut(int percent)
{
    return std::clamp(percent - ZoomStep, ZoomMin, ZoomMax);
}

QString documentOpenFilter()
{
    return QStringLiteral("Документы - отчеты (*.dcm *.DCM)");
}

QString documentSaveFilter()
{
    return QStringLiteral("Документы - отчеты (*.dcm)");
}

QString allFilesFilter()
{
    return QStringLiteral("Все файлы (*)");
}

QString savePath(const QString &chosen, const QString &selectedFilter)
{
    // Filters are compared as whole texts, so the dialog must offer exactly allFilesFilter().
    // Under the other one "a.txt" becomes "a.txt.dcm".
    if (chosen.isEmpty() || selectedFilter == allFilesFilter())
        return chosen;
    if (chosen.endsWith(QLatin1String(".dcm"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".dcm");
}

QString pdfPath(const QString &chosen)
{
    // The suffix is what follows the last dot of the file name: "report.v2" stays, "report"
    // becomes "report.pdf".
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    return chosen + QStringLiteral(".pdf");
}

QString replaceQuestion(const QString &path)
{
    return QStringLiteral("Файл \"%1\" уже существует, заменить его?").arg(path);
}

QString saveTargetError(const QString &path)
{
    const QFileInfo info(path);
    // A path ending in a slash has no file name either.
    if (path.isEmpty() || info.fileName().isEmpty())
        return QStringLiteral("Не указано имя файла.");
    if (!isRegularFileTarget(path))
        return QStringLiteral("\"%1\" не является обычным файлом: документ не сохранен.").arg(path);
    return {};
}

} // namespace editrules
