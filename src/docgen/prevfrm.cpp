/*
 * Runs a document through preparation and pagination inside a dialog and shows the resulting pages
 * one at a time. The first show event queues start(), which keeps m_busy set while the run works;
 * finish() then sorts the outcome into closing, an error box, or a page on screen followed in some
 * modes by printing. m_busy is the shared gate: the page actions are disabled by it, and a close
 * during work becomes a stop request that finish() honours later. The view only borrows the
 * current page from the run, so it must let go before the run replaces or destroys that page.
 */
#include "prevfrm.h"

#include "docrun.h"
#include "editrules.h"
#include "genmessage.h"
#include "windowplace.h"
#include "workplace.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Предварительный просмотр");
const QString kBusyCaption = QStringLiteral("Предварительный просмотр (ждите, идет разбивка на страницы...)");
// Percent. From the initial 100, zooming out gives 80, 60, 40, 20 and then stays at 20; zooming in
// climbs back to 100 at most.
constexpr int kScaleStep = 20;
constexpr int kMinScale = 20;
constexpr int kMaxScale = 100;

} // namespace

// Shows one page at the current scale.
class TPageView : public QWidget
{
public:
    explicit TPageView(QWidget *parent)
        : QWidget(parent)
    {
        setAutoFillBackground(false);
    }
    // The pointer is borrowed. Null detaches the page: the widget keeps its last size and paints
    // plain white.
    void setPage(TWorkPlace *page)
    {
        m_page = page;
        if (m_page) {
            m_page->setScreenDpi(logicalDpiY());
            // A fixed size makes the scroll area scroll over a page larger than its viewport
            // instead of squeezing it.
            setFixedSize(m_page->screenSize());
        }
        update();
    }
    TWorkPlace *page() const { return m_page; }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (m_page)
            m_page->paint(p, e->rect());
    }

private:
    TWorkPlace *m_page = nullptr;
};

TPrevFrm::TPrevFrm(std::unique_ptr<TDocRun> run, TDocMode mode, QWidget *parent)
    : QDialog(parent)
    , m_run(std::move(run))
    , m_mode(mode)
{
    setWindowTitle(kCaption);
    // m_run is the sole owner from here on; a Qt parent left in place would delete the run a
    // second time.
    m_run->setParent(nullptr);
    m_run->builder().setMonitor(this);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Actions made here join m_pageActions and so go grey while the run is busy or has no pages.
    // Close is added to the bar directly and stays enabled, since it is also the way to stop the
    // work.
    auto add = [&](const QString &text, auto slot) {
        QAction *a = bar->addAction(text);
        connect(a, &QAction::triggered, this, slot);
        m_pageActions << a;
        return a;
    };
    add(QStringLiteral("Печать"), [this] { printDocument(); });
    add(QStringLiteral("В PDF..."), [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить документ в PDF"),
                                                          QDir::homePath(), QStringLiteral("PDF (*.pdf)"));
        // Cancelling the file dialog gives an empty path.
        if (!path.isEmpty())
            writePdf(editrules::pdfPath(path));
    });
    bar->addSeparator();
    add(QStringLiteral("Уменьшить"), &TPrevFrm::zoomOut);
    add(QStringLiteral("Увеличить"), &TPrevFrm::zoomIn);
    bar->addSeparator();
    // Paging by icons, named in their hints, so that the bar fits.
    const auto iconOnly = [&](QAction *a, QStyle::StandardPixmap icon) {
        a->setIcon(style()->standardIcon(icon));
        a->setToolTip(a->text());
        if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a)))
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    };
    iconOnly(add(QStringLiteral("На первую страницу"), [this] { showPage(1); }), QStyle::SP_MediaSkipBackward);
    iconOnly(add(QStringLiteral("На страницу назад"), [this] { showPage(m_page - 1); }), QStyle::SP_ArrowBack);
    iconOnly(add(QStringLiteral("На страницу вперед"), [this] { showPage(m_page + 1); }), QStyle::SP_ArrowForward);
    iconOnly(add(QStringLiteral("На последнюю страницу"), [this] { showPage(pageCount()); }),
             QStyle::SP_MediaSkipForward);
    m_pageField = new QSpinBox(bar);
    m_pageField->setToolTip(QStringLiteral("Текущая страница"));
    m_pageField->setRange(1, 1);
    // Without this, typing 12 would first report 1 and cut that page before the second digit
    // arrives.
    m_pageField->setKeyboardTracking(false);
    connect(m_pageField, &QSpinBox::valueChanged, this, [this](int v) {
        if (v != m_page)
            showPage(v);
    });
    bar->addWidget(m_pageField);
    m_pageCount = new QLabel(QStringLiteral("/0"), bar);
    m_pageCount->setToolTip(QStringLiteral("Количество страниц"));
    m_pageCount->setContentsMargins(4, 0, 8, 0);
    bar->addWidget(m_pageCount);
    bar->addSeparator();
    QAction *closeAction = bar->addAction(QStringLiteral("Закрыть"));
    connect(closeAction, &QAction::triggered, this, &TPrevFrm::requestClose);

    m_progressPanel = new QWidget(this);
    auto *pl = new QHBoxLayout(m_progressPanel);
    pl->setContentsMargins(6, 2, 6, 2);
    m_progressCaption = new QLabel(m_progressPanel);
    m_progress = new QProgressBar(m_progressPanel);
    pl->addWidget(m_progressCaption);
    pl->addWidget(m_progress, 1);
    m_progressPanel->hide();

    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view = new TPageView(m_scroll);
    m_scroll->setWidget(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_progressPanel);
    layout->addWidget(m_scroll, 1);
    resize(900, 800);
    updateActions();
}

// m_run is destroyed before the base class deletes the child widgets, so the view must drop its
// page and the builder its monitor pointer first. The closedPreview() call here reaches the run
// even if no close event was accepted before.
TPrevFrm::~TPrevFrm()
{
    m_view->setPage(nullptr);
    m_run->builder().setMonitor(nullptr);
    m_run->closedPreview();
}

int TPrevFrm::pageCount() const
{
    return m_run->pageCount();
}

void TPrevFrm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Show events come again when the window is restored: start once.
    if (m_started)
        return;
    m_started = true;
    // Queued, so that show() returns and the event loop is running before the long work begins.
    QMetaObject::invokeMethod(this, &TPrevFrm::start, Qt::QueuedConnection);
}

void TPrevFrm::start()
{
    m_busy = true;
    updateActions();
    setWindowTitle(kBusyCaption);
    // A prepared run starts from a default step and goes straight to pagination. The edit and save
    // modes never paginate; finish() closes the window for them.
    TDocStep step = m_prepared ? TDocStep{} : m_run->prepare(m_mode);
    if (step && m_mode != TDocMode::ExecuteEdit && m_mode != TDocMode::ExecuteSave)
        step = m_run->paginate(this);
    setWindowTitle(kCaption);
    // Must be cleared before finish(), which may call close() and printDocument(): while busy the
    // first only asks for a stop and the second returns false.
    m_busy = false;
    const TDocResult r = m_run->result(step);
    finish(r);
}

// workDone() is emitted once on each path, before any close(). The warning about missing items
// comes first, so it appears even for a stopped or failed run.
void TPrevFrm::finish(const TDocResult &r)
{
    m_result = r;
    if (!r.missing.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Ошибка"), m_run->builder().missing().message());
    // m_closeRequested is tested besides the state, because the work may have completed before it
    // noticed the stop flag.
    if (m_closeRequested || r.state == TDocResult::Stopped || r.state == TDocResult::Declined) {
        emit workDone();
        close();
        return;
    }
    if (r.state == TDocResult::Failed) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"), r.message);
        emit workDone();
        close();
        return;
    }
    m_pageCount->setText(QStringLiteral("/%1").arg(pageCount()));
    m_pageField->setRange(1, std::max(pageCount(), 1));
    showPage(1);
    updateActions();
    emit workDone();
    // The window closes after printing whatever printDocument() returns, so a cancelled print
    // dialog closes it too.
    const bool prints = m_mode == TDocMode::Print || m_mode == TDocMode::ExecuteSaveNPrint ||
                        m_mode == TDocMode::ExecuteOpenNPrint;
    if (m_mode == TDocMode::ExecuteSave || m_mode == TDocMode::ExecuteEdit) {
        close();
    } else if (prints) {
        printDocument();
        close();
    }
}

void TPrevFrm::updateActions()
{
    const bool ready = !m_busy && pageCount() > 0;
    for (QAction *a : std::as_const(m_pageActions))
        a->setEnabled(ready);
    m_pageField->setEnabled(ready);
}

void TPrevFrm::showPage(int number)
{
    if (pageCount() == 0)
        return;
    // Forward from the last of 5 pages asks for 6 and lands on page 1; back from page 1 asks for 0
    // and stays there.
    if (number < 1 || number > pageCount())
        number = 1;
    m_page = number;
    // The page shown before is freed when another one is cut.
    m_view->setPage(nullptr);
    TWorkPlace *page = m_run->page(number - 1);
    // The scale goes in before setPage(), which fixes the widget's size from the page. Zooming
    // relies on this by simply showing the same page again.
    if (page)
        page->setScale(m_scale);
    m_view->setPage(page);
    const QSignalBlocker block(m_pageField);
    m_pageField->setValue(number);
}

void TPrevFrm::zoomIn()
{
    m_scale = std::min(m_scale + kScaleStep, kMaxScale);
    showPage(m_page);
}

void TPrevFrm::zoomOut()
{
    m_scale = std::max(m_scale - kScaleStep, kMinScale);
    showPage(m_page);
}

// True only when the run has printed; no pages, a busy run, a cancelled dialog and a failed print
// all give false.
bool TPrevFrm::printDocument()
{
    if (pageCount() == 0 || m_busy)
        return false;
    // Without an installed printer the host hears of it; the print dialog
    // still offers a PDF file.
    if (QPrinterInfo::availablePrinters().isEmpty())
        m_run->printerNotFound();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_run->title());
    printer.setCopyCount(1);
    // Set before the dialog opens, so it starts from the document's own paper and orientation; the
    // user's choices then land in this same printer object.
    printer.setPageLayout(m_run->builder().sheet().printer().pageLayout());
    if (m_run->settings().SelectPrinter) {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Выбор принтера"));
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    const TDocStep step = m_run->print(printer);
    if (!step) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"), step.message);
        return false;
    }
    return true;
}

bool TPrevFrm::writePdf(const QString &path)
{
    const TDocStep step = m_run->writePdf(path);
    if (!step) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"), step.message);
        return false;
    }
    return true;
}

void TPrevFrm::progressShow(const QString &caption, int steps)
{
    m_progressCaption->setText(caption);
    // Zero or negative steps give the range 0 to 0, which Qt draws as a moving busy indicator.
    m_progress->setRange(0, std::max(steps, 0));
    m_progress->setValue(0);
    m_progressPanel->show();
}

void TPrevFrm::progressStep(int position)
{
    // Positions past the maximum are dropped, so with 10 steps an 11 leaves the bar where it was.
    if (position <= m_progress->maximum())
        m_progress->setValue(position);
}

void TPrevFrm::progressHide()
{
    m_progressPanel->hide();
}

void TPrevFrm::requestClose()
{
    if (m_busy) {
        // Takes effect between two rows; the window closes afterwards.
        m_closeRequested = true;
        m_run->builder().requestStop();
        return;
    }
    close();
}

void TPrevFrm::closeEvent(QCloseEvent *e)
{
    if (m_busy) {
        requestClose();
        // The ignored event keeps the window open; finish() closes it once the work has returned.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
    if (e->isAccepted())
        m_run->closedPreview();
}

// Escape arrives here rather than as a close event, so the busy test is needed again.
void TPrevFrm::reject()
{
    if (m_busy) {
        requestClose();
        return;
    }
    QDialog::reject();
}

bool TPrevFrm::event(QEvent *e)
{
    if (e->type() == TGenMessage::eventType() && static_cast<TGenMessage *>(e)->msg() == GM_STOP) {
        requestClose();
        e->accept();
        return true;
    }
    return QDialog::event(e);
}

TDocResult ShowPreview(std::unique_ptr<TDocRun> run, TDocMode mode, bool prepared)
{
    // Copied before the run is moved into the window, because `run` is null afterwards.
    const TDocSettings settings = run->settings();
    if (QMdiArea *area = DocMdiArea(settings)) {
        auto *frm = new TPrevFrm(std::move(run), mode);
        frm->setPrepared(prepared);
        frm->setAttribute(Qt::WA_DeleteOnClose);
        ShowDocMdiChild(area, frm);
        // The MDI window has only been opened, so there is no result yet; it deletes itself on
        // close. The modal branch returns after exec(), when the result is known.
        return {};
    }
    TPrevFrm frm(std::move(run), mode, DocModalOwner(settings));
    frm.setPrepared(prepared);
    frm.exec();
    return frm.result();
}
