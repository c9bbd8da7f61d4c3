/*
 * Sorts paths into templates and documents by suffix, turns a command and a kind into a generator
 * mode, and keeps the recent files and the user's folder as string settings. TDocumentFiles caches
 * neither: Recent() and UserFolder() read the store anew, while Remember() and Forget() read the
 * list, change it and write it back through writeRecent(). Check() and TargetError() only return a
 * message; showing it and stopping is up to the caller.
 */
#include "documentfiles.h"

#include "docgen/editrules.h"

#include <QDir>
#include <QFileInfo>

TDocFileKind DocFileKind(const QString &path)
{
    // The suffix is what follows the last dot: "act.2024.tpl" is a template, "act.tpl.bak" is
    // neither kind.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("tpl"), Qt::CaseInsensitive) == 0)
        return TDocFileKind::Template;
    if (suffix.compare(QLatin1String("dcm"), Qt::CaseInsensitive) == 0)
        return TDocFileKind::Document;
    return TDocFileKind::None;
}

std::optional<TDocPlan> DocPlan(TDocCommand command, TDocFileKind kind)
{
    using M = TDocMode;
    const bool document = kind == TDocFileKind::Document;
    if (kind == TDocFileKind::None || (document && command == TDocCommand::SaveDocument))
        return std::nullopt;
    switch (command) {
    case TDocCommand::Preview:
        return TDocPlan{document ? M::ExecuteOpen : M::Execute, false, false};
    case TDocCommand::Print:
        return TDocPlan{document ? M::ExecuteOpenNPrint : M::Print, false, false};
    case TDocCommand::Pdf:
        // With Pdf set, TFDocuments::run goes to ExecutePdf and does not read Mode.
        return TDocPlan{document ? M::ExecuteOpenNPrint : M::Print, true, true};
    case TDocCommand::SaveDocument:
        return TDocPlan{M::ExecuteSave, true, false};
    }
    return std::nullopt;
}

TDocumentFiles::TDocumentFiles(TDocumentsStore store, QString shippedFolder)
    : m_store(std::move(store))
    , m_shipped(std::move(shippedFolder))
{
}

QString TDocumentFiles::UserFolder() const
{
    return m_store.Read(kUserFolderValue).trimmed();
}

void TDocumentFiles::SetUserFolder(const QString &folder)
{
    m_store.Write(kUserFolderValue, folder.isEmpty() ? QString() : QDir::cleanPath(folder));
}

QStringList TDocumentFiles::Recent() const
{
    QStringList files;
    for (int i = 1; i <= RecentLimit; ++i) {
        const QString path = m_store.Read(kRecentValue + QString::number(i));
        // Empty slots and repeats are passed over, so a gap in the stored values only shortens the
        // list.
        if (!path.isEmpty() && !files.contains(path))
            files << path;
    }
    return files;
}

void TDocumentFiles::Remember(const QString &path)
{
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList files = Recent();
    // Taking the file out first moves it instead of doubling it: with A, B, C stored, remembering
    // C gives C, A, B.
    files.removeAll(file);
    files.prepend(file);
    writeRecent(files.mid(0, RecentLimit));
}

void TDocumentFiles::Forget(const QString &path)
{
    QStringList files = Recent();
    if (files.removeAll(path) > 0)
        writeRecent(files);
}

void TDocumentFiles::writeRecent(const QStringList &files)
{
    // Goes through all eight slots: value() past the end gives an empty string, which wipes what a
    // longer list left behind.
    for (int i = 1; i <= RecentLimit; ++i)
        m_store.Write(kRecentValue + QString::number(i), files.value(i - 1));
}

QStringList TDocumentFiles::FilesIn(const QString &folder)
{
    // QDir takes an empty path for the working directory, whose files would otherwise be listed.
    if (folder.isEmpty())
        return {};
    QStringList files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo &entry : entries)
        if (DocFileKind(entry.fileName()) != TDocFileKind::None)
            files << entry.absoluteFilePath();
    return files;
}

QList<TDocFileGroup> TDocumentFiles::Groups() const
{
    QList<TDocFileGroup> groups;
    groups.append({QStringLiteral("Недавние файлы"), QString(), Recent()});
    groups.append({QStringLiteral("Шаблоны программы"), m_shipped, FilesIn(m_shipped)});
    const QString own = UserFolder();
    if (!own.isEmpty())
        groups.append({QStringLiteral("Мои шаблоны"), own, FilesIn(own)});
    return groups;
}

// The first test that fails gives the message, so a folder named "x.tpl" is refused as not being a
// file. Kind is filled in even on failure.
TDocFileCheck TDocumentFiles::Check(const QString &path)
{
    TDocFileCheck check;
    check.Kind = DocFileKind(path);
    const QFileInfo info(path);
    if (path.isEmpty()) {
        check.Message = QStringLiteral("Файл не выбран.");
    } else if (!info.exists()) {
        check.Missing = true;
        check.Message = QStringLiteral("Файл \"%1\" не найден.").arg(path);
    } else if (!info.isFile()) {
        check.Message = QStringLiteral("\"%1\" не является файлом.").arg(path);
    } else if (check.Kind == TDocFileKind::None) {
        check.Message = QStringLiteral("Файл \"%1\" не является ни шаблоном (.tpl), ни документом (.dcm).").arg(path);
    } else if (!info.isReadable()) {
        check.Message = QStringLiteral("Файл \"%1\" недоступен для чтения.").arg(path);
    }
    return check;
}

QString TDocumentFiles::TargetError(const QString &source, const QString &target)
{
    const QString error = editrules::saveTargetError(target);
    if (!error.isEmpty())
        return error;
    const QFileInfo from(source);
    const QFileInfo to(target);
    // canonicalFilePath() follows links, so a link to the source is caught too. It is empty for a
    // file that does not exist, hence both exists() tests.
    if (to.exists() && from.exists() && to.canonicalFilePath() == from.canonicalFilePath())
        return QStringLiteral("Файл \"%1\" — исходный файл документа: запишите результат в другой файл.").arg(target);
    return {};
}
