#pragma once

#include "docgen/doc.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What "Документы…" offers and opens, apart from its window: the shipped
// templates folder, the user's own templates folder and the list of recent
// files (both kept in the settings), the kind of a file by its suffix in
// any letter case, and what each command does with a template or a
// document.

enum class TDocFileKind {
    None,     // neither a template nor a document
    Template, // .tpl: filled from the database, then shown, printed or saved
    Document, // .dcm: a finished document, shown or printed as it is
};

// The file's kind by its suffix, ".tpl", ".TPL" and ".Tpl" alike.
TDocFileKind DocFileKind(const QString &path);

// The commands of the window on the chosen file.
enum class TDocCommand {
    Preview,      // "Просмотр": a template is built and previewed; a document opens in the editor
    Print,        // "Печать"
    Pdf,          // "В PDF…"
    SaveDocument, // "Сохранить как документ…": only a template, built and written as a document
};
// What a command does with a file of a kind: the generator's mode, and
// whether the user names a file to write first (the PDF file, written
// without windows, or the document file of "ExecuteSave"). A document is
// read as it stands: its mode takes the chosen file as the document file.
struct TDocPlan
{
    TDocMode Mode = TDocMode::Execute;
    bool AsksTarget = false;
    bool Pdf = false;
};
// Nothing when the command does not apply to the kind.
std::optional<TDocPlan> DocPlan(TDocCommand command, TDocFileKind kind);
inline bool CommandApplies(TDocCommand command, TDocFileKind kind)
{
    return DocPlan(command, kind).has_value();
}

// Where the settings are: one string value by name (the window binds it to
// the user's settings; tests to a table of their own).
struct TDocumentsStore
{
    std::function<QString(const QString &name)> Read;
    std::function<void(const QString &name, const QString &value)> Write;
};

// A group of files the window lists: the recent files, the shipped
// templates, the user's own templates.
struct TDocFileGroup
{
    QString Title;
    QString Folder; // empty for the recent files
    QStringList Files; // absolute paths
};

// The message for a file that cannot be opened (missing, unreadable, of
// another kind); empty when it can.
struct TDocFileCheck
{
    TDocFileKind Kind = TDocFileKind::None;
    bool Missing = false;
    QString Message;
    bool ok() const { return Message.isEmpty(); }
};

class TDocumentFiles
{
public:
    // Value names in the settings: the user's templates folder, and the
    // recent files RecentDocument1 (the newest) to RecentDocument<limit>.
    static inline const QString kUserFolderValue = QStringLiteral("DocumentsFolder");
    static inline const QString kRecentValue = QStringLiteral("RecentDocument");
    static constexpr int RecentLimit = 8;

    TDocumentFiles(TDocumentsStore store, QString shippedFolder);

    const QString &ShippedFolder() const { return m_shipped; }
    QString UserFolder() const;
    void SetUserFolder(const QString &folder);

    // Newest first, at most RecentLimit.
    QStringList Recent() const;
    // Puts the file at the top of the recent files (once), the oldest one
    // dropping off past the limit.
    void Remember(const QString &path);
    void Forget(const QString &path);

    // The templates and documents of a folder, by name; none when the
    // folder is missing.
    static QStringList FilesIn(const QString &folder);
    // The recent files, the shipped templates and, when the user has named
    // a folder, the user's own.
    QList<TDocFileGroup> Groups() const;

    static TDocFileCheck Check(const QString &path);
    // Empty when `target` may be written with what is made of `source`: a
    // regular file or nothing yet, and never the source itself.
    static QString TargetError(const QString &source, const QString &target);

private:
    void writeRecent(const QStringList &files);

    TDocumentsStore m_store;
    QString m_shipped;
};
