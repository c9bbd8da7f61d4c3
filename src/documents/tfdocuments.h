#pragma once

#include "documentfiles.h"
#include "templateparams.h"

#include "app/rform.h"

#include <QHash>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDoc;

// "Документы": the templates and documents to open, as groups (the recent
// files, the shipped templates, the user's own templates folder) and any
// file chosen with "Открыть другой файл…"; the chosen file is previewed,
// printed, written as PDF or, for a template, built and saved as a
// document. A template's queries that take parameters ask for them first.
// The document generator's editor and preview do the work.
class TFDocuments : public TRForm
{
    Q_OBJECT
public:
    explicit TFDocuments(QWidget *parent = nullptr);
    ~TFDocuments() override;
    static TShowDecision ShowMode(const TResultCallback &callback);

    TDocumentFiles &Files() { return m_files; }
    QTreeWidget *List() const { return m_list; }
    QPushButton *Button(TDocCommand command) const;
    // The file chosen in the list; empty when a group or nothing is.
    QString CurrentFile() const;
    // Chooses the file in the list (the first place it is shown); false
    // when it is not listed.
    bool SelectFile(const QString &path);
    // Lists the groups again, keeping the chosen file.
    void Refresh();

    // A command on the chosen file, or on `path`; true when it ran.
    bool Run(TDocCommand command);
    bool RunOn(const QString &path, TDocCommand command);
    // "Открыть другой файл…": a file anywhere, previewed.
    void OpenOther();
    // "Папка моих шаблонов…".
    void ChooseUserFolder();

    // Asks for a file to open (save false) or to write (save true, the
    // suffix of the filter added); replaceable by tests.
    static std::function<QString(QWidget *parent, const QString &title, const QString &folder,
                                 const QString &filter, bool save)> &AskFileName();
    static std::function<QString(QWidget *parent, const QString &folder)> &AskFolder();
    // Asks for a template's parameters; false when the user cancels.
    static std::function<bool(QWidget *parent, const QString &templateName, const QList<TTemplateParam> &params,
                              QHash<QString, QString> &values)> &AskParams();

protected:
    bool event(QEvent *event) override;

private:
    void updateButtons();
    void warn(const QString &text);
    // Sets the template's parameters and connection on the component,
    // asking the user for the values its queries take; false when the
    // template cannot be filled or the user cancels.
    bool fillTemplate(const QString &path);
    bool run(const QString &path, TDocFileKind kind, const TDocPlan &plan);
    // The file a command writes; empty when the user names none, or
    // declines to replace one.
    QString askTarget(const QString &source, bool pdf);

    TDocumentFiles m_files;
    // The values typed for each parameter, offered again in this window.
    QHash<QString, QString> m_values;
    TDoc *m_doc = nullptr;
    QTreeWidget *m_list;
    QLabel *m_path;
    QHash<int, QPushButton *> m_buttons;
};

extern const QString kDocumentsAlias;
