#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the document editor decides, apart from its window: zoom steps,
// which components a click selects, and the file names of open and save.

namespace editrules {

constexpr int ZoomStep = 20;
constexpr int ZoomMin = 20;
constexpr int ZoomMax = 100;
// One step in or out, never past the limits: 90 zooms in to 100, 30 out
// to 20.
int zoomIn(int percent);
int zoomOut(int percent);

// A plain click selects the clicked component only; with Ctrl the click
// adds it to the selection or, when it is selected already, takes it out.
// Dragging then moves every selected component.
template<typename T> QList<T *> choose(QList<T *> selection, T *clicked, bool ctrl)
{
    if (!ctrl)
        return {clicked};
    if (selection.contains(clicked))
        selection.removeAll(clicked);
    else
        selection << clicked;
    return selection;
}

// A plain press on a component of a larger selection keeps the selection,
// so that a drag moves all of it; a release without a move then narrows
// the selection to the pressed component.
template<typename T> bool keepsSelectionForDrag(const QList<T *> &selection, T *pressed, bool ctrl)
{
    return !ctrl && selection.size() > 1 && selection.contains(pressed);
}

// "Документы - отчеты" for the open and save dialogs. File names are
// case-sensitive here, so the open filter names both spellings of the
// suffix.
QString documentOpenFilter();
QString documentSaveFilter();
QString allFilesFilter();
// The file a save writes: with the document filter chosen, a name that
// does not end in ".dcm" (any case) gets ".dcm"; with "all files" the name
// stays as typed.
QString savePath(const QString &chosen, const QString &selectedFilter);
// The PDF file a preview writes: a name typed without any suffix gets
// ".pdf"; one with a suffix of its own stays as typed.
QString pdfPath(const QString &chosen);
// "Файл "<path>" уже существует, заменить его?"
QString replaceQuestion(const QString &path);
// Empty when the path may be written: nothing there yet, or a regular file
// (a link is followed). Otherwise the message for the user.
QString saveTargetError(const QString &path);

} // namespace editrules
