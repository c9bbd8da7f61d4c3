#pragma once

#include "doc.h"
#include "windowmonitor.h"

#include <QDialog>

#include <memory>

class QLabel;
class QMdiArea;
class QProgressBar;
class QScrollArea;
class QSpinBox;
class QAction;
class QWidget;
class TDocRun;
class TWorkPlace;

// The preview window "Предварительный просмотр": builds the run's document
// (in the modes that start with a template or a document file), cuts it
// into pages, and shows them one at a time with paging and zoom, printing
// and writing to PDF; in print mode it prints every page and closes.
//
// The work starts once, after the window is first shown. A close request
// during the build or pagination (the close button or message 0x07F5) only
// sets the stop flag; the window closes when that work has returned, and
// the run is never printed or shown as if complete.
class TPrevFrm : public QDialog, public TWindowDocMonitor
{
    Q_OBJECT

public:
    TPrevFrm(std::unique_ptr<TDocRun> run, TDocMode mode, QWidget *parent = nullptr);
    ~TPrevFrm() override;

    TDocRun &run() { return *m_run; }
    const TDocResult &result() const { return m_result; }
    int pageCount() const;
    int currentPage() const { return m_page; } // 1-based; 0 without pages
    int scalePercent() const { return m_scale; }
    bool busy() const { return m_busy; }
    // The run's document is on its sheet already (the editor's): the
    // preview only paginates, and prints in the print modes.
    void setPrepared(bool on) { m_prepared = on; }

    // Toolbar commands.
    void zoomIn();
    void zoomOut();
    void showPage(int number);
    bool printDocument();
    bool writePdf(const QString &path);

    // TDocMonitor
    void progressShow(const QString &caption, int steps) override;
    void progressStep(int position) override;
    void progressHide() override;

signals:
    // The pages are ready (or the work ended without them).
    void workDone();

protected:
    QWidget *monitorWindow() override { return this; }
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;
    void reject() override;

private:
    void start();
    void finish(const TDocResult &result);
    void updateActions();
    void requestClose();

    std::unique_ptr<TDocRun> m_run;
    TDocMode m_mode;
    TDocResult m_result;
    bool m_started = false;
    bool m_prepared = false;
    bool m_busy = false;
    bool m_closeRequested = false;
    int m_page = 0;
    int m_scale = 100;

    QWidget *m_progressPanel = nullptr;
    QLabel *m_progressCaption = nullptr;
    QProgressBar *m_progress = nullptr;
    QScrollArea *m_scroll = nullptr;
    class TPageView *m_view = nullptr;
    QSpinBox *m_pageField = nullptr;
    QLabel *m_pageCount = nullptr;
    QList<QAction *> m_pageActions;
};

// Opens the preview for a run: with MdiType as an MDI child of the main
// window (returns at once), otherwise modally.
TDocResult ShowPreview(std::unique_ptr<TDocRun> run, TDocMode mode, bool prepared = false);
