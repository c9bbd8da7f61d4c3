/*
 * Collects the drawing files named in a structure and packs them into a ZIP archive with an index.
 * ReadDrawingSet lists the items that name a file and lets EntriesForDrawings look on disk and
 * assign archive names; from then on an empty entry marks a missing file. WriteDrawingSetZip
 * relies on those entries and does not assign them anew, so the rows must have been through that
 * step. The check made ahead and the write itself share checkTarget, which keeps the archive from
 * replacing one of its own sources.
 */
#include "drawingset.h"

#include "csvtable.h"
#include "sheetfiles.h"
#include "structureexport.h"

#include "reports/structuregraph.h"
#include "reports/walktotals.h"

#include "db/inputfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <zip.h>

#include <memory>

QList<TDrawingSetRow> TDrawingSet::Missing() const
{
    QList<TDrawingSetRow> missing;
    for (const TDrawingSetRow &row : Rows)
        if (!row.Found())
            missing.append(row);
    return missing;
}

int TDrawingSet::FilesFound() const
{
    // Counts entries rather than rows: three rows, two of them naming one file, give 2.
    QSet<QString> entries;
    for (const TDrawingSetRow &row : Rows)
        if (row.Found())
            entries.insert(row.Entry);
    return int(entries.size());
}

TDrawingSet ReadDrawingSet(TODBCConnection &connection, TItemKind ownerKind, int ownerId, const TWalkControl &control)
{
    TDrawingSet set;
    set.OwnerKind = ownerKind;
    set.OwnerId = ownerId;
    const TStructureGraph graph = ReadStructureBelow(connection, ownerKind, ownerId, Schema::ChildKinds(), control);
    set.OwnerFound = graph.OwnerFound;
    if (!graph.OwnerFound)
        return set;
    const std::vector<TExchangeItem> items = ReadExchangeItems(connection, graph, control);
    // Index 0 stands for the owner, so it is read only once the owner is known to exist.
    set.OwnerCipher = items[0].Cipher;
    set.OwnerNamed = items[0].Named;
    // The owner is put first by hand and skipped in the loop, so it is listed once whether or not
    // FirstMetOrder returns it.
    std::vector<int> order{0};
    for (int index : FirstMetOrder(graph))
        if (index != 0)
            order.push_back(index);
    for (int index : order) {
        const TExchangeItem &item = items[size_t(index)];
        if (!item.FileName.trimmed().isEmpty())
            set.Rows.append({item.Kind, item.Id, item.Cipher, item.Named, item.FileName, QString()});
    }
    EntriesForDrawings(set.Rows);
    return set;
}

QString DrawingEntryName(const QString &fileName)
{
    // Cuts at either slash on every platform; with neither, cut is -1 and the whole name stays.
    // "D:\draw\a?.dwg" gives "Чертежи/a_.dwg".
    const qsizetype cut = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    QString name = fileName.mid(cut + 1);
    for (QChar &c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u":*?\"<>|").contains(c))
            c = u'_';
    name = name.trimmed();
    // An empty name passes this test too, with 0 dots in 0 characters. The test keeps "." and ".."
    // from becoming entry names.
    if (name.count(u'.') == name.size())
        name = QStringLiteral("чертёж");
    return kDrawingSetFolder + name;
}

namespace {

// "name (n).ext" of an entry "name.ext" (a leading dot is no extension).
QString numberedEntry(const QString &entry, int n)
{
    // In "Чертежи/a.dwg" the name starts at 8 and the dot is at 9, so number 2 gives "Чертежи/a
    // (2).dwg". In "Чертежи/.dwg" the dot is at 8 and the number goes to the end.
    const qsizetype dot = entry.lastIndexOf(u'.');
    const qsizetype start = kDrawingSetFolder.size();
    const bool extension = dot > start;
    return (extension ? entry.left(dot) : entry) + QStringLiteral(" (%1)").arg(n) + (extension ? entry.mid(dot) : QString());
}

} // namespace

void EntriesForDrawings(QList<TDrawingSetRow> &rows)
{
    QHash<QString, QString> entryOfFile; // resolved path -> entry
    QSet<QString> taken;                 // entries, case folded
    for (TDrawingSetRow &row : rows) {
        // Cleared first, so a second call on the same rows keeps no entry for a file that has
        // since gone.
        row.Entry.clear();
        const QFileInfo info(row.FileName);
        if (!info.isFile() || !info.isReadable())
            continue;
        // Resolves links and "..", so different spellings of one path meet in one key; the entry
        // is named after the spelling met first.
        const QString file = info.canonicalFilePath();
        if (const auto known = entryOfFile.constFind(file); known != entryOfFile.cend()) {
            row.Entry = *known;
            continue;
        }
        const QString base = DrawingEntryName(row.FileName);
        QString entry = base;
        // Each try numbers the base, not the previous try, so a third clash gives "a (3).dwg".
        // Different files "a.dwg" and "A.dwg" become "a.dwg" and "A (2).dwg", which stay apart
        // when unpacked where letter case is ignored.
        for (int n = 2; taken.contains(entry.toCaseFolded()); ++n)
            entry = numberedEntry(base, n);
        taken.insert(entry.toCaseFolded());
        entryOfFile.insert(file, entry);
        row.Entry = entry;
    }
}

QByteArray DrawingSetIndex(const TDrawingSet &set)
{
    TExportSheet sheet;
    sheet.Header = {QStringLiteral("Обозначение"), QStringLiteral("Наименование"), QStringLiteral("Файл"),
                    QStringLiteral("Наличие"), QStringLiteral("В архиве")};
    // Missing files are listed too, with "нет" and an empty last cell.
    for (const TDrawingSetRow &row : set.Rows)
        sheet.Rows.append({row.Cipher, row.Named, row.FileName, row.Found() ? QStringLiteral("есть") : QStringLiteral("нет"),
                           row.Entry});
    return CsvSheetBytes(sheet, u';');
}

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString notWritten(const QString &zipPath, const QString &reason)
{
    return QStringLiteral("Комплект %1 не записан: %2").arg(native(zipPath), reason);
}

struct TZipDiscard
{
    // Frees the archive and drops its pending changes; the owning pointer runs this on every throw
    // before a successful close.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

// The inputs and every drawing found.
TInputFiles everyInput(const TDrawingSet &set, const QList<TArchiveFile> &extra, const TInputFiles &inputs)
{
    TInputFiles all = inputs;
    for (const TDrawingSetRow &row : set.Rows)
        if (row.Found())
            all.addFile(row.FileName);
    for (const TArchiveFile &file : extra)
        all.addFile(file.Path);
    return all;
}

void checkTarget(const QString &zipPath, const TInputFiles &inputs)
{
    if (zipPath.trimmed().isEmpty())
        throw ETableFileError(QStringLiteral("Не указан файл комплекта"));
    const QString input = inputs.clash(zipPath);
    if (!input.isEmpty())
        throw ETableFileError(notWritten(zipPath, QStringLiteral("это файл %1, из которого он собирается").arg(native(input))));
    const QFileInfo info(zipPath);
    // An absent target passes, and an existing regular file may be replaced.
    if (info.exists() && !info.isFile())
        throw ETableFileError(notWritten(zipPath, QStringLiteral("это не обычный файл")));
    if (info.exists() && !info.isWritable())
        throw ETableFileError(notWritten(zipPath, QStringLiteral("в этот файл нельзя писать")));
    // The folder is tested even when the target exists, because the temporary file is created
    // there.
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        throw ETableFileError(notWritten(zipPath, QStringLiteral("папки %1 нет").arg(native(info.absolutePath()))));
    if (!folder.isWritable())
        throw ETableFileError(notWritten(zipPath, QStringLiteral("в папку %1 нельзя писать").arg(native(info.absolutePath()))));
}

// Adds a local file under `entry`; the file is read when the archive is closed.
void addFile(zip_t *archive, const QString &entry, const QString &path, const QString &zipPath)
{
    zip_source_t *source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, -1);
    if (!source)
        throw ETableFileError(notWritten(zipPath, QStringLiteral("файл %1 не читается").arg(native(path))));
    // Once added, the source belongs to the archive, which frees it; only after a failed add must
    // it be freed here.
    if (zip_file_add(archive, entry.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        throw ETableFileError(notWritten(zipPath, QString::fromUtf8(zip_strerror(archive))));
    }
}

} // namespace

void CheckDrawingSetTarget(const TDrawingSet &set, const QString &zipPath, const TInputFiles &inputs)
{
    // The extra files are not known here, so a target that is one of them is caught only by
    // WriteDrawingSetZip, unless the caller has put it among the inputs.
    checkTarget(zipPath, everyInput(set, {}, inputs));
}

void WriteDrawingSetZip(const TDrawingSet &set, const QList<TArchiveFile> &extra, const QString &zipPath,
                        const TInputFiles &inputs)
{
    checkTarget(zipPath, everyInput(set, extra, inputs));
    // libzip writes the archive under a temporary name in the target's
    // folder and renames it over the target only when it is whole; a
    // discarded archive leaves the target as it was.
    int error = 0;
    // ZIP_CREATE allows a target that does not exist yet; ZIP_TRUNCATE ignores the contents of an
    // old one, so no entries carry over from it.
    std::unique_ptr<zip_t, TZipDiscard> archive(
        zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive) {
        // Without an archive there is only the error code to get the text from, and the text is
        // copied before zip_error_fini frees it.
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const QString text = QString::fromUtf8(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        throw ETableFileError(notWritten(zipPath, text));
    }
    for (const TArchiveFile &file : extra)
        addFile(archive.get(), file.Entry, file.Path, zipPath);
    if (set.FilesFound() > 0 && zip_dir_add(archive.get(), kDrawingSetFolder.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
        throw ETableFileError(notWritten(zipPath, QString::fromUtf8(zip_strerror(archive.get()))));
    QSet<QString> added;
    for (const TDrawingSetRow &row : set.Rows) {
        // Rows of one file share an entry, and libzip refuses a second entry of the same name.
        if (!row.Found() || added.contains(row.Entry))
            continue;
        added.insert(row.Entry);
        addFile(archive.get(), row.Entry, row.FileName, zipPath);
    }
    // The buffer must live until the archive is closed.
    const QByteArray index = DrawingSetIndex(set);
    // The final 0 leaves the buffer's ownership with index; libzip does not free it.
    zip_source_t *indexSource = zip_source_buffer(archive.get(), index.constData(), zip_uint64_t(index.size()), 0);
    if (!indexSource || zip_file_add(archive.get(), kDrawingSetIndexEntry.toUtf8().constData(), indexSource,
                                     ZIP_FL_ENC_UTF_8)
                            < 0) {
        if (indexSource)
            zip_source_free(indexSource);
        throw ETableFileError(notWritten(zipPath, QString::fromUtf8(zip_strerror(archive.get()))));
    }
    // The target may have changed while the drawings were looked at.
    checkTarget(zipPath, everyInput(set, extra, inputs));
    // The drawings are read and the archive is written here, so a drawing that cannot be read may
    // show up only now. A failed close leaves the archive open, so its error text can still be
    // taken before the deleter discards it.
    if (zip_close(archive.get()) != 0)
        throw ETableFileError(notWritten(zipPath, QString::fromUtf8(zip_strerror(archive.get()))));
    // A successful close has already freed the archive; without the release the deleter would free
    // it again.
    archive.release();
}
