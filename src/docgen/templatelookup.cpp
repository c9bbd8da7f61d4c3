/*
 * Looks for a shipped template folder by folder and takes the first match.
 */
#include "templatelookup.h"

#include "db/installlayout.h"

#include <QDir>
#include <QFileInfo>

QStringList TemplateSearchFolders()
{
    return {ProgramFolder(), ShippedTemplatesFolder(), QDir::currentPath()};
}

QString FindShippedTemplate(const QString &fileName)
{
    for (const QString &folder : TemplateSearchFolders()) {
        // QDir treats an empty path as the current folder, which must be tried last.
        if (folder.isEmpty())
            continue;
        const QFileInfo file(QDir(folder).filePath(fileName));
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return QString();
}
