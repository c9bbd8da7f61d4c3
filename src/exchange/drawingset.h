#pragma once

#include "reports/walkerror.h"

#include "model/schemanames.h"

#include <QByteArray>
#include <QList>
#include <QString>

class TInputFiles;
class TODBCConnection;

// A drawing set: the drawing files that the items of a product's or an
// assembly unit's structure name, each file once, packed into one ZIP file
// with the owner's specification and summary statement and an index of what
// was found. The archive holds only its own names: a drawing stands under
// "Чертежи/" by the last part of its file name, made safe, whatever the
// database says; nothing in it is absolute or climbs out with "..".

// The archive's own names.
inline const QString kDrawingSetFolder = QStringLiteral("Чертежи/");
inline const QString kDrawingSetSpecificationEntry = QStringLiteral("Спецификация.pdf");
inline const QString kDrawingSetSummaryEntry = QStringLiteral("Сводная ведомость.pdf");
inline const QString kDrawingSetIndexEntry = QStringLiteral("Опись.csv");

// An item that names a drawing file.
struct TDrawingSetRow
{
    TItemKind Kind = TItemKind::Detailes;
    int Id = 0;
    QString Cipher;
    QString Named;
    QString FileName; // as the item names it
    QString Entry;    // its name in the archive; empty when the file is missing

    bool Found() const { return !Entry.isEmpty(); }
};

struct TDrawingSet
{
    bool OwnerFound = false;
    TItemKind OwnerKind = TItemKind::Izdelie;
    int OwnerId = 0;
    QString OwnerCipher;
    QString OwnerNamed;
    // Every item of the structure that names a file, each once: the owner,
    // then the others in the order the tree shows them first. Items that
    // name the same file share its entry.
    QList<TDrawingSetRow> Rows;

    // The rows whose file is missing.
    QList<TDrawingSetRow> Missing() const;
    // The files found, each once.
    int FilesFound() const;
};

// Reads the structure below the owner (every kind), the file name of each
// item, and looks for each file (EntriesForDrawings). An owner that does not
// exist gives a set without rows (OwnerFound false). EStructureCycle,
// EWalkStopped, EODBCError.
TDrawingSet ReadDrawingSet(TODBCConnection &connection, TItemKind ownerKind, int ownerId,
                           const TWalkControl &control = {});

// Gives every row whose file is a readable regular file its entry: the same
// file (by its resolved path) keeps one entry, and names that would be equal
// without regard to letter case are told apart by " (2)", " (3)", ... before
// the extension.
void EntriesForDrawings(QList<TDrawingSetRow> &rows);

// The archive name of a file: kDrawingSetFolder and the part of `fileName`
// after its last "/" or "\", with control characters and the characters
// that no file system takes (: * ? " < > |) as "_", blanks at the ends
// dropped; a name of dots only, or none, becomes "чертёж".
QString DrawingEntryName(const QString &fileName);

// The index as CSV (UTF-8 with a byte-order mark, ";" between fields):
// "Обозначение", "Наименование", "Файл", "Наличие" ("есть" or "нет"),
// "В архиве", a line per row.
QByteArray DrawingSetIndex(const TDrawingSet &set);

// A file of the archive besides the drawings: a local file under its entry.
struct TArchiveFile
{
    QString Entry;
    QString Path;
};

// Refuses, with ETableFileError naming the reason, a target that is one of
// `inputs` or a drawing of the set, a folder or other non-file, or in a
// folder that does not exist or takes no files.
void CheckDrawingSetTarget(const TDrawingSet &set, const QString &zipPath, const TInputFiles &inputs);

// Writes the archive at `zipPath`: the found drawings under their entries,
// the `extra` files and the index. The archive is written under a temporary
// name beside the target and renamed over it when it is whole; on any
// failure (ETableFileError) the target stays as it was and nothing is left
// behind. CheckDrawingSetTarget first.
void WriteDrawingSetZip(const TDrawingSet &set, const QList<TArchiveFile> &extra, const QString &zipPath,
                        const TInputFiles &inputs);
