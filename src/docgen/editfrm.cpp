/*
 * Drives a document from build to preview in one dialog: the first show queues start(), which has
 * the run build or read its document, and finishMode() then closes the window, leaves it open or
 * goes on to the preview. While m_busy is set, opening, saving, text editing and the preview are
 * refused, and a request to close becomes a stop request to the builder. A small view paints the
 * sheet and passes it the mouse; the sheet answers through repaintNeeded and through generator
 * messages caught in event(). The run has one owner at a time, and takeRun() detaches it from the
 * view and the window before it moves on.
 */
#include "editfrm.h"

#include "docerror.h"
#include "docrun.h"
#include "editrules.h"
#include "genmessage.h"
#include "plaxcell.h"
#include "plaxlabel.h"
#include "plaxtable.h"
#include "memofrm.h"
#include "prevfrm.h"
#include "substitution.h"
#include "windowplace.h"
#include "workplace.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kCaption = QStringLiteral("Редактор документа");
const QString kErrorCaption = QStringLiteral("Ошибка");
constexpr int kClearedRows = 100;

} // namespace

// The sheet on the screen: paints it at its scale and hands the mouse to it.
class TSheetView : public QWidget
{
public:
    TSheetView(TWorkPlace *sheet, QWidget *parent)
        : QWidget(parent)
        , m_sheet(sheet)
    {
        // Without tracking, move events arrive only while a button is held, which is what dragging
        // needs.
        setMouseTracking(false);
    }
    void setSheet(TWorkPlace *sheet)
    {
        m_sheet = sheet;
        // Zero matches no real resolution, so refresh() tells the new sheet the screen's value
        // even if the previous sheet already had it.
        m_dpi = 0;
        refresh();
    }
    // Follows the sheet's size; the sheet hears the screen's resolution
    // once (setting it lays the sheet out, which asks for a refresh again).
    void refresh()
    {
        if (m_sheet) {
            if (m_dpi != logicalDpiY()) {
                // Stored before the call: setScreenDpi() leads back into refresh(), and the nested
                // call must find the values equal or it would recurse.
                m_dpi = logicalDpiY();
                m_sheet->setScreenDpi(m_dpi);
            }
            // The scroll area takes its scrolling range from the view's size, so the size has to
            // follow each change of scale or height.
            setFixedSize(m_sheet->screenSize());
        }
        // Runs without a sheet too, so that a view whose sheet was taken away is repainted plain
        // white.
        update();
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (m_sheet)
            m_sheet->paint(p, e->rect());
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (m_sheet)
            m_sheet->mousePress(e->position().toPoint(), e->button(), e->modifiers());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (m_sheet)
            m_sheet->mouseMove(e->position().toPoint(), e->buttons());
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (m_sheet)
            m_sheet->mouseRelease(e->position().toPoint(), e->button());
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        if (m_sheet)
            m_sheet->mouseDoubleClick(e->position().toPoint());
    }

private:
    // Not owned: it belongs to the run's builder and is set to null before the run leaves the
    // window.
    TWorkPlace *m_sheet;
    int m_dpi = 0;
};

TEditFrm::TEditFrm(std::unique_ptr<TDocRun> run, TDocMode mode, QWidget *parent)
    : QDialog(parent)
    , m_run(std::move(run))
    , m_mode(mode)
{
    setWindowTitle(kCaption);
    // The unique_ptr is the owner; with a QObject parent left in place the run could be deleted
    // twice.
    m_run->setParent(nullptr);
    m_run->builder().setMonitor(this);
    m_documentPath = m_run->settings().DocumentFile;

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [&](const QString &hint, auto slot) {
        QAction *a = bar->addAction(hint);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, slot);
        // Actions in this list are switched together by updateActions(), so they go grey during a
        // build.
        m_actions << a;
        return a;
    };
    add(QStringLiteral("Загрузить"), &TEditFrm::openDocumentAs);
    m_saveAction = add(QStringLiteral("Сохранить"), &TEditFrm::saveDocumentAs);
    bar->addSeparator();
    add(QStringLiteral("Уменьшить"), &TEditFrm::zoomOut);
    add(QStringLiteral("Увеличить"), &TEditFrm::zoomIn);
    bar->addSeparator();
    m_previewAction = add(QStringLiteral("Разбить на страницы"), [this] { openPreview(false); });
    // The print modes' own, hidden button.
    m_printAction = new QAction(QStringLiteral("Разбить на страницы"), this);
    connect(m_printAction, &QAction::triggered, this, [this] { openPreview(true); });
    bar->addSeparator();
    // Added without the helper, and so kept out of m_actions: closing has to stay available during
    // a build, when it asks the builder to stop.
    QAction *closeAction = bar->addAction(QStringLiteral("Закрыть"));
    closeAction->setToolTip(closeAction->text());
    connect(closeAction, &QAction::triggered, this, &TEditFrm::requestClose);

    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view = new TSheetView(&m_run->builder().sheet(), m_scroll);
    m_scroll->setWidget(m_view);
    // The view is the connection's context object, which lets takeRun() cut the connection by
    // naming the view as receiver.
    connect(&m_run->builder().sheet(), &TWorkPlace::repaintNeeded, m_view, [this] {
        if (m_view)
            m_view->refresh();
    });

    // "Пожалуйста ждите": a small framed panel over the middle of the sheet.
    m_progressPanel = new QFrame(this);
    static_cast<QFrame *>(m_progressPanel)->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The panel is in no layout and lies over the sheet, so it needs a filled background of its
    // own, and placeProgress() has to position it.
    m_progressPanel->setAutoFillBackground(true);
    auto *pl = new QVBoxLayout(m_progressPanel);
    auto *title = new QLabel(QStringLiteral("Пожалуйста ждите"), m_progressPanel);
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_progressCaption = new QLabel(m_progressPanel);
    m_progress = new QProgressBar(m_progressPanel);
    pl->addWidget(title);
    pl->addWidget(m_progressCaption);
    pl->addWidget(m_progress);
    m_progressPanel->setFixedWidth(360);
    m_progressPanel->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    resize(1000, 800);
    updateActions();
}

// The view and the actions that takeRun() touches are child objects, deleted later by the base
// class destructor, so they are still alive in this body.
TEditFrm::~TEditFrm()
{
    // The run goes before the view: the view lets go of the sheet first.
    if (m_run)
        takeRun().reset();
}

TWorkPlace *TEditFrm::sheet() const
{
    return m_run ? &m_run->builder().sheet() : nullptr;
}

// Undoes what the constructor and start() tied to this window, then moves the run out. A second
// call returns null.
std::unique_ptr<TDocRun> TEditFrm::takeRun()
{
    if (!m_run)
        return nullptr;
    TWorkPlace &s = m_run->builder().sheet();
    // Cut first, so that the scale change below no longer reaches the view, which has let go of
    // the sheet by then.
    disconnect(&s, nullptr, m_view, nullptr);
    m_view->setSheet(nullptr);
    // Messages from the sheet go to the builder again, since this window may be gone before the
    // run is.
    s.setOwnerWindow(&m_run->builder());
    s.setOutScaleNet(false);
    s.setScale(100);
    m_run->builder().setMonitor(nullptr);
    std::unique_ptr<TDocRun> run = std::move(m_run);
    // With m_run now null this disables the toolbar's document commands.
    updateActions();
    return run;
}

// A window can be shown more than once, so m_started keeps the work to the first time. The queued
// call lets this show event finish before the long build begins.
void TEditFrm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_started)
        return;
    m_started = true;
    QMetaObject::invokeMethod(this, &TEditFrm::start, Qt::QueuedConnection);
}

void TEditFrm::start()
{
    TWorkPlace &s = m_run->builder().sheet();
    // The sheet's and the components' messages come here from now on.
    s.setOwnerWindow(this);
    s.setOutScaleNet(true);
    // From here until prepare() returns, closing the window only requests a stop; the run must not
    // be destroyed while it is working.
    m_busy = true;
    updateActions();
    m_view->setEnabled(false);
    TDocStep step = m_run->prepare(m_mode);
    m_busy = false;
    m_view->setEnabled(true);
    progressHide();
    // Taken before finishMode(), which may hand the run to the preview. Nothing after that call
    // may use m_run.
    m_result = m_run->result(step);
    if (m_mode == TDocMode::ExecuteEdit)
        clear();
    refresh();
    updateActions();
    finishMode(step);
    m_ready = true;
    emit workDone();
}

// Order matters: a close request or a stopped or declined step ends the window without a message,
// even if the build managed to complete. Missing items are then reported but do not hold the mode
// back, whereas a failed step does.
void TEditFrm::finishMode(const TDocStep &step)
{
    if (m_closeRequested || step.state == TDocStep::Stopped || step.state == TDocStep::Declined) {
        close();
        return;
    }
    if (!m_result.missing.isEmpty())
        warning(kErrorCaption, m_run->builder().missing().message());
    if (!step) {
        // The template or the document could not be read, or a query
        // failed: the window stays with whatever was built.
        showError(step.message);
        // In the modes that read a document file, a partly read document is dropped; the building
        // modes keep what they have.
        if (m_mode == TDocMode::ExecuteOpen || m_mode == TDocMode::ExecuteOpenNPrint)
            clear();
        return;
    }
    switch (m_mode) {
    case TDocMode::Execute:
        openPreview(false);
        break;
    case TDocMode::Print:
    case TDocMode::ExecuteSaveNPrint:
    case TDocMode::ExecuteOpenNPrint:
        openPreview(true);
        break;
    case TDocMode::ExecuteSave:
        // prepare() has already written the file in this mode, so nothing is left to do but record
        // it and close.
        m_saved = true;
        close();
        break;
    case TDocMode::ExecuteOpen:
    case TDocMode::ExecuteEdit:
        break;
    }
}

// Resets the page bands, font, height and zoom along with the components, so that nothing of the
// previous document carries over. The document path stays, and the file dialogs still start from
// it.
void TEditFrm::clear()
{
    if (!m_run)
        return;
    TDocBuilder &b = m_run->builder();
    b.clear();
    TWorkPlace &s = b.sheet();
    s.setHeaderFooter(THeaderFooterData{}, false);
    s.setFont(TFontSpec{QStringLiteral("Arial"), 12});
    s.setNetHeight(kClearedRows);
    m_zoom = 100;
    s.setScale(m_zoom);
    refresh();
    updateActions();
}

void TEditFrm::refresh()
{
    if (m_view)
        m_view->refresh();
}

void TEditFrm::updateActions()
{
    const bool ready = m_run && !m_busy;
    for (QAction *a : std::as_const(m_actions))
        a->setEnabled(ready);
    const bool hasContent = ready && !m_run->builder().sheet().components().isEmpty();
    // Must follow the loop: the preview action is also in m_actions, and this narrower condition
    // overrides what the loop set. Saving needs no content, so an empty sheet can be saved.
    m_previewAction->setEnabled(hasContent);
    m_printAction->setEnabled(hasContent);
}

void TEditFrm::zoomIn()
{
    if (!m_run)
        return;
    m_zoom = editrules::zoomIn(m_zoom);
    m_run->builder().sheet().setScale(m_zoom);
    refresh();
}

void TEditFrm::zoomOut()
{
    if (!m_run)
        return;
    m_zoom = editrules::zoomOut(m_zoom);
    m_run->builder().sheet().setScale(m_zoom);
    refresh();
}

void TEditFrm::showError(const QString &text)
{
    if (!text.isEmpty())
        QMessageBox::critical(this, kErrorCaption, text);
}

void TEditFrm::openDocumentAs()
{
    QFileDialog dialog(this, QStringLiteral("Открыть документ..."),
                       m_documentPath.isEmpty() ? QDir::homePath() : QFileInfo(m_documentPath).absolutePath());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({editrules::documentOpenFilter(), editrules::allFilesFilter()});
    // Cancelling leaves the current document untouched, because the sheet is cleared only in
    // openDocument().
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    openDocument(dialog.selectedFiles().constFirst());
}

bool TEditFrm::openDocument(const QString &path)
{
    if (!m_run || m_busy)
        return false;
    // The sheet is emptied before the read, so the previous document is gone even if the new one
    // fails to load.
    clear();
    const TDocStep step = m_run->builder().readDocument(path);
    if (!step) {
        // Removes whatever the read had placed before it failed.
        clear();
        showError(step.message);
        return false;
    }
    // Taken back from the sheet, so that the next zoom step starts from the scale it has after the
    // read.
    m_zoom = m_run->builder().sheet().scale();
    m_documentPath = path;
    m_saved = false;
    refresh();
    updateActions();
    return true;
}

void TEditFrm::saveDocumentAs()
{
    QFileDialog dialog(this, QStringLiteral("Сохранить документ как..."),
                       m_documentPath.isEmpty() ? QDir::homePath() : m_documentPath);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The replace question is the editor's own, after the suffix is added.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters({editrules::documentSaveFilter(), editrules::allFilesFilter()});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The chosen filter decides the suffix: "report" under the document filter is saved as
    // "report.dcm".
    saveDocument(editrules::savePath(dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()));
}

bool TEditFrm::saveDocument(const QString &path, bool askReplace)
{
    if (!m_run || m_busy)
        return false;
    // Checked before the replace question, so the user is never asked about a target that would be
    // refused anyway.
    const QString bad = editrules::saveTargetError(path);
    if (!bad.isEmpty()) {
        showError(bad);
        return false;
    }
    if (askReplace && QFileInfo::exists(path) &&
        QMessageBox::question(this, QStringLiteral("Подтверждение"), editrules::replaceQuestion(path),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    const TDocStep step = m_run->builder().writeDocument(path);
    if (!step) {
        showError(step.message);
        return false;
    }
    // Path and saved flag change only after a successful write; a refusal or failure leaves both
    // as they were.
    m_documentPath = path;
    m_saved = true;
    tellSaved();
    return true;
}

void TEditFrm::tellSaved()
{
    // The run holds the component by a guarded pointer, so it can be null here, and the handler
    // itself is optional.
    TDoc *doc = m_run->doc();
    if (doc && doc->OnSaveDocum)
        doc->OnSaveDocum(m_run->settings().DocumentKey);
}

void TEditFrm::openPreview(bool print)
{
    if (!m_run || m_busy)
        return;
    // What the editor shows is the document, as it stands.
    m_run->builder().markComplete();
    // For the modal route: OpenDocEditor() reads these two flags after exec() returns and takes
    // the run from the window itself.
    m_previewRequested = true;
    m_previewPrints = print;
    if (DocMdiArea(m_run->settings())) {
        // As an MDI child there is no waiting caller, so the preview is opened from here.
        // takeRun() leaves this window without a run, and closing it then does not touch the
        // document.
        ShowPreview(takeRun(), print ? TDocMode::Print : TDocMode::Execute, true);
        close();
        return;
    }
    // Modal: the preview follows once this window's loop has ended.
    accept();
}

bool TEditFrm::editText(TPlaxComponent *component, int col, int row)
{
    if (!m_run || m_busy || !component)
        return false;
    auto *label = qobject_cast<TPlaxLabel *>(component);
    auto *table = qobject_cast<TPlaxTable *>(component);
    TPlaxCell *cell = nullptr;
    if (table) {
        // The default col and row of -1 are refused here, so a table always needs a real cell.
        if (col < 0 || row < 0 || col >= table->colCount() || row >= table->rowCount())
            return false;
        cell = table->cell(col, row);
    } else if (!label) {
        return false;
    }
    QString text = label ? label->str() : cell->Text;
    if (!TMemoFrm::edit(this, text))
        return false;
    // The run may have ended while the dialog was open.
    if (!m_run || !m_run->builder().sheet().components().contains(component))
        return false;
    // Lifted while the new text goes in and put back below, so the edit leaves the flag as it
    // found it.
    const bool locked = component->Locked;
    component->Locked = false;
    // Makes event() evaluate GM_SUBSTITUTE itself instead of passing it to the builder. It must
    // cover the layout below as well as the text change.
    m_editing = true;
    m_editError.clear();
    if (label) {
        label->setStr(text);
    } else {
        cell->setText(text);
        table->RewrapAll = true;
        table->layout();
    }
    m_editing = false;
    component->Locked = locked;
    // The new text may need more room than the old, so the sheet is given the chance to grow
    // before it is redrawn.
    m_run->builder().sheet().growSheet();
    refresh();
    // Shown only now, with the layout finished and the flags restored, because a message box runs
    // its own event loop. The edit still counts as made, and true is returned.
    showError(std::exchange(m_editError, QString()));
    return true;
}

void TEditFrm::progressShow(const QString &caption, int steps)
{
    m_progressCaption->setText(caption);
    // A range of 0 to 0 would turn the bar into an endless busy indicator, so a count of zero or
    // less becomes one step.
    m_progress->setRange(0, steps > 0 ? steps : 1);
    m_progress->setValue(0);
    placeProgress();
    m_progressPanel->show();
    m_progressPanel->raise();
    // repaint() draws at once; update() would wait for the event loop, which a running build may
    // hold up.
    m_progressPanel->repaint();
}

void TEditFrm::progressStep(int position)
{
    // A position past the announced count is ignored: with 10 steps, position 11 leaves the bar
    // where it was.
    if (position <= m_progress->maximum())
        m_progress->setValue(position);
    m_progressPanel->repaint();
}

void TEditFrm::progressHide()
{
    m_progressPanel->hide();
}

void TEditFrm::placeProgress()
{
    m_progressPanel->adjustSize();
    const QRect area = m_scroll->geometry();
    // The panel and the scroll area share this window as parent, so their coordinates agree. For
    // an area 1000 wide starting at 0, the centre is 499 and the 360 wide panel starts at 499 -
    // 180 = 319.
    m_progressPanel->move(area.center() - QPoint(m_progressPanel->width() / 2, m_progressPanel->height() / 2));
}

void TEditFrm::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    placeProgress();
}

void TEditFrm::requestClose()
{
    if (m_busy) {
        // Takes effect between two rows; the window closes afterwards.
        m_closeRequested = true;
        // prepare() then returns early, and finishMode() sees m_closeRequested and closes the
        // window.
        if (m_run)
            m_run->builder().requestStop();
        return;
    }
    close();
}

void TEditFrm::closeEvent(QCloseEvent *e)
{
    if (m_busy) {
        requestClose();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Escape reaches a dialog here without a close event, so the busy check of closeEvent() is needed
// a second time.
void TEditFrm::reject()
{
    if (m_busy) {
        requestClose();
        return;
    }
    QDialog::reject();
}

bool TEditFrm::event(QEvent *e)
{
    if (e->type() != TGenMessage::eventType())
        return QDialog::event(e);
    auto *m = static_cast<TGenMessage *>(e);
    switch (m->msg()) {
    case GM_STOP:
        requestClose();
        break;
    case GM_DBLCLICK: {
        auto *c = m->lParamAs<TPlaxComponent>();
        // A table remembers which cell was double-clicked; a label needs no position. Other
        // components, and null, are turned away by editText().
        if (auto *table = qobject_cast<TPlaxTable *>(c))
            editText(table, table->DblClickCol, table->DblClickRow);
        else
            editText(c);
        break;
    }
    case GM_FITSHEET:
        if (m_run)
            m_run->builder().sheet().growSheet();
        refresh();
        break;
    case GM_SUBSTITUTE:
        if (m_editing && m_run) {
            // A text typed in place: its expressions are evaluated once.
            TDocBuilder &b = m_run->builder();
            // Built afresh for each request from the builder's current queries and variables.
            const TSubstituter sub(b.lists().Queries, b.lists().Vars, b.fun().dm());
            auto *s = m->wParamAs<TStrObj>();
            try {
                // The result is written back into the sender's string object, which is how the
                // component receives it.
                s->Str = sub.substitute(s->Str, -1, TSubstituter::Body);
            } catch (const EDocError &error) {
                // The text stays as typed; the message follows the edit.
                m_editError = error.message();
            }
            break;
        }
        [[fallthrough]];
    default:
        // Substitution during a build and the progress of tables are the
        // builder's.
        if (!m_run)
            return QDialog::event(e);
        // sendEvent() delivers synchronously, so a sender that expects an answer in the message
        // has it on return. The builder decides whether the event is accepted, hence the return
        // without accept().
        QCoreApplication::sendEvent(&m_run->builder(), e);
        return true;
    }
    m->accept();
    return true;
}

// --- opening the editor -------------------------------------------------------

TDocResult OpenDocEditor(std::unique_ptr<TDocRun> run, TDocMode mode)
{
    // A copy, because the run is moved into the window below and may be destroyed before the
    // settings are last used.
    const TDocSettings settings = run->settings();
    if (QMdiArea *area = DocMdiArea(settings)) {
        auto *frm = new TEditFrm(std::move(run), mode);
        frm->setAttribute(Qt::WA_DeleteOnClose);
        ShowDocMdiChild(area, frm);
        // The child's work starts only once it is shown, so there is no outcome to report yet and
        // the result is empty. The window deletes itself when closed.
        return {};
    }
    std::unique_ptr<TDocRun> next;
    TDocResult result;
    bool print = false;
    {
        TEditFrm frm(std::move(run), mode, DocModalOwner(settings));
        frm.exec();
        result = frm.result();
        if (frm.previewRequested()) {
            print = frm.previewPrints();
            // Has to happen inside this block: the editor's destructor destroys a run it still
            // holds. The preview then opens with the editor already gone, and its result replaces
            // the editor's.
            next = frm.takeRun();
        }
    }
    if (next)
        return ShowPreview(std::move(next), print ? TDocMode::Print : TDocMode::Execute, true);
    return result;
}
