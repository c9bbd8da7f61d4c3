#pragma once

#include "doc.h"
#include "windowmonitor.h"

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
class QProgressBar;
class QScrollArea;
class TDocRun;
class TPlaxComponent;
class TWorkPlace;

// The document editor "Редактор документа": shows the run's document on
// one long sheet, edits texts in place (a double-click opens "Редактор";
// the new text passes through substitution, so expressions typed there
// are evaluated), opens and saves document files, and hands the document
// to the preview. The mode's work starts once, after the window is first
// shown; the sheet and its components talk to the window through the
// generator's messages.
//
// The window owns its run until it hands it to the preview: then the run
// goes with the preview and the editor closes.
class TEditFrm : public QDialog, public TWindowDocMonitor
{
    Q_OBJECT

public:
    TEditFrm(std::unique_ptr<TDocRun> run, TDocMode mode, QWidget *parent = nullptr);
    ~TEditFrm() override;

    // The run; null once the preview has it.
    TDocRun *run() const { return m_run.get(); }
    TWorkPlace *sheet() const;
    const TDocResult &result() const { return m_result; }
    int zoom() const { return m_zoom; }
    bool busy() const { return m_busy; }
    // The mode's work has run (whatever its outcome).
    bool ready() const { return m_ready; }
    bool saved() const { return m_saved; }
    // The document file last read or written.
    const QString &documentPath() const { return m_documentPath; }
    // True once the user asked for the preview; print says in which mode.
    bool previewRequested() const { return m_previewRequested; }
    bool previewPrints() const { return m_previewPrints; }
    std::unique_ptr<TDocRun> takeRun();

    // Toolbar commands. The *As forms ask for the file in a dialog.
    void zoomIn();
    void zoomOut();
    void openDocumentAs();
    void saveDocumentAs();
    // Reads a document file; a failure is shown and leaves the sheet empty.
    bool openDocument(const QString &path);
    // Writes the sheet as a document file, asking before a file is
    // replaced; a failure is shown and leaves the old file as it was.
    bool saveDocument(const QString &path, bool askReplace = true);
    void openPreview(bool print = false);
    // Edits the text of a label, or of the cell (col, row) of a table.
    bool editText(TPlaxComponent *component, int col = -1, int row = -1);
    // The editor's clear: an empty sheet of 100 rows at zoom 100.
    void clear();

    // TDocMonitor
    void progressShow(const QString &caption, int steps) override;
    void progressStep(int position) override;
    void progressHide() override;

signals:
    // The mode's work has ended.
    void workDone();

protected:
    QWidget *monitorWindow() override { return this; }
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool event(QEvent *e) override;
    void reject() override;

private:
    void start();
    // What the mode does once the document is built or read.
    void finishMode(const TDocStep &step);
    void refresh();
    void updateActions();
    void requestClose();
    void placeProgress();
    void showError(const QString &text);
    void tellSaved();

    std::unique_ptr<TDocRun> m_run;
    TDocMode m_mode;
    TDocResult m_result;
    QString m_documentPath;
    int m_zoom = 100;
    bool m_started = false;
    bool m_busy = false;
    bool m_ready = false;
    bool m_closeRequested = false;
    bool m_saved = false;
    bool m_editing = false;
    QString m_editError; // what stopped the substitution of the edited text
    bool m_previewRequested = false;
    bool m_previewPrints = false;

    QScrollArea *m_scroll = nullptr;
    class TSheetView *m_view = nullptr;
    QWidget *m_progressPanel = nullptr;
    QLabel *m_progressCaption = nullptr;
    QProgressBar *m_progress = nullptr;
    QList<QAction *> m_actions;
    QAction *m_saveAction = nullptr;
    QAction *m_previewAction = nullptr;
    QAction *m_printAction = nullptr;
};

// Opens the editor for a run: with MdiType as an MDI child of the main
// window (returns at once), otherwise modally; a preview the user asks for
// follows the editor. The window library's TDocWindows uses it for the
// modes that show the editor.
TDocResult OpenDocEditor(std::unique_ptr<TDocRun> run, TDocMode mode);
