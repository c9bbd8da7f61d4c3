#pragma once

#include <QString>
#include <QStringList>

// Where a template that ships with the program is looked for, in order:
// the program's folder, the shipped templates folder (installed beside the
// program, or the source tree's templates/ for a program run from the
// build tree), and last the current folder, so that a stray file there
// never replaces the shipped one.
QStringList TemplateSearchFolders();
// The path of the first file of that name in those folders; empty when
// there is none.
QString FindShippedTemplate(const QString &fileName);
