#pragma once

#include <QList>
#include <QString>

class TWorkPlace;

// Draws pages into a PDF file, one page each, at the resolution of each
// page's printer and on its paper. asOnScreen draws them as the screen
// shows them (white page, grid); otherwise as they are printed (header,
// footer and components only). The title goes into the file's properties.
// False with the reason when the file cannot be written.
bool exportPdf(const QString &path, const QList<TWorkPlace *> &pages, bool asOnScreen, const QString &title,
               QString *error = nullptr);
