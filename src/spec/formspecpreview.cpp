/*
 * Builds the modal print preview window around one sheet control and keeps the page, count, shift
 * and size boxes in step with it. Fill() has the control lay out its sheets and then copies its
 * state into the boxes; after that the boxes drive the control through signals, and the control
 * reports a new sheet count back. Signal blockers stop a box that is being updated from writing
 * back into the control. Printing and PDF output read the specification from the same control, so
 * Fill() has to come first. The printer and the PDF path come from replaceable functions shared by
 * every preview, and the window size is kept in the settings from one preview to the next.
 */
#include "formspecpreview.h"

#include "sheetprinter.h"

#include "app/settings.h"
#include "model/windowmessages.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The static inside the function is built on first use, so a chooser may be set before any preview
// exists. An empty function means the print dialog.
TFormSpecPreView::TPrinterChooser &printerChooser()
{
    static TFormSpecPreView::TPrinterChooser chooser;
    return chooser;
}

TFormSpecPreView::TPdfFileChooser &pdfFileChooser()
{
    static TFormSpecPreView::TPdfFileChooser chooser;
    return chooser;
}

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// The view sizes, as parts of the sheet's natural size, and the two zooms
// that fit the sheet into the window.
constexpr int kFitWidth = -1;
// Both fit values are negative: applyViewSize() and resizeEvent() tell a zoom to be worked out
// from a fixed TSizeView by the sign alone.
constexpr int kFitPage = -2;
const QList<std::pair<int, QString>> &viewSizes()
{
    static const QList<std::pair<int, QString>> sizes = {
        {pv_Half, QStringLiteral("17%")},
        {pv_Small, QStringLiteral("35%")},
        {pv_Medium, QStringLiteral("69%")},
        {pv_Normal, QStringLiteral("100%")},
        {kFitWidth, QStringLiteral("по ширине")},
        {kFitPage, QStringLiteral("по странице")},
    };
    return sizes;
}

// The preview's size as the user left it: "width height" under the
// program's key.
const QString kSizeSetting = QStringLiteral("SpecPreviewSize");

// Reads back what done() wrote: "900 1100" gives 900 x 1100. A missing setting, a lone number,
// text that is no number, or a size of zero or less gives an invalid QSize, and the constructor
// then works out its own.
QSize storedSize()
{
    const QStringList parts = TTavrelSettings::ReadValue(TTavrelSettings::kTavrelKey, kSizeSetting).split(u' ');
    bool wide = false, high = false;
    const QSize size(parts.value(0).toInt(&wide), parts.value(1).toInt(&high));
    return wide && high && size.width() > 0 && size.height() > 0 ? size : QSize();
}

} // namespace

// The cipher "AB/12.3 " becomes "AB_12.3.pdf" in the home folder; a blank cipher falls back to the
// fixed word below.
QString SpecPdfFileName(const QString &cipher)
{
    QString name = cipher.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Спецификация");
    // The cipher names the file; it never leads into another folder.
    name.replace(u'/', u'_');
    // A null character cannot stand in a file path, so it is replaced in the same way.
    name.replace(QChar(0), u'_');
    return QDir::home().filePath(name + QStringLiteral(".pdf"));
}

namespace {

} // namespace

void TFormSpecPreView::SetPrinterChooser(TPrinterChooser chooser)
{
    printerChooser() = std::move(chooser);
}

void TFormSpecPreView::SetPdfFileChooser(TPdfFileChooser chooser)
{
    pdfFileChooser() = std::move(chooser);
}

// A chooser that was set decides alone, and the printer reaches it without PrepareSheetPrinter().
// Returning false means that nothing is to be printed.
bool TFormSpecPreView::ChoosePrinter(QPrinter &printer, QWidget *parent)
{
    if (const TPrinterChooser &chooser = printerChooser())
        return chooser(printer, parent);
    PrepareSheetPrinter(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

// Creates the widgets, picks the window size and ends with the first zoom. The sheets stay
// unfilled until Fill().
TFormSpecPreView::TFormSpecPreView(QWidget *parent) : QDialog(parent)
{
    setModal(true);
    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The order must match TCommand: the loop index is cast to the command, and Action() uses the
    // command as an index into m_actions.
    const std::pair<const char *, QString> commands[] = {
        {"SendToPrint", QStringLiteral("Печатать все")},
        {"PrintCurrent", QStringLiteral("Печать текущего листа")},
        {"SaveToPdf", QStringLiteral("Сохранить в PDF")},
        {"Quit", QStringLiteral("Выход")},
    };
    for (int i = 0; i < 4; ++i) {
        QAction *action = toolBar->addAction(commands[i].second);
        action->setObjectName(QLatin1String(commands[i].first));
        action->setToolTip(commands[i].second);
        connect(action, &QAction::triggered, this, [this, i] { Execute(TCommand(i)); });
        m_actions.append(action);
    }

    m_page = new QSpinBox(this);
    m_page->setToolTip(QStringLiteral("Страница спецификации"));
    m_page->setRange(1, 1);
    m_pages = new QLineEdit(this);
    m_pages->setReadOnly(true);
    m_pages->setMaximumWidth(60);
    m_shift = new QSpinBox(this);
    m_shift->setToolTip(QStringLiteral("Смещение строк"));
    m_shift->setRange(TSpecSheets::LowestScreenRowShift(), TSpecSheets::kMaxRowShift);
    m_size = new QComboBox(this);
    for (const auto &[size, text] : viewSizes())
        m_size->addItem(text, size);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(boldLabel(QStringLiteral("Лист"), this));
    boxes->addWidget(m_page);
    boxes->addSpacing(12);
    boxes->addWidget(boldLabel(QStringLiteral("Листов"), this));
    boxes->addWidget(m_pages);
    boxes->addSpacing(12);
    boxes->addWidget(new QLabel(QStringLiteral("Смещение строк"), this));
    boxes->addWidget(m_shift);
    boxes->addSpacing(12);
    boxes->addWidget(new QLabel(QStringLiteral("Масштаб"), this));
    boxes->addWidget(m_size);
    boxes->addStretch();

    auto *area = new QScrollArea(this);
    m_area = area;
    area->setBackgroundRole(QPalette::Dark);
    area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Created without a parent, because setWidget() below hands it over to the scroll area, which
    // then owns it.
    m_view = new TSpecificPreView;
    m_view->SetSizeView(pv_Normal);
    area->setWidget(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(toolBar);
    layout->addLayout(boxes);
    layout->addWidget(area, 1);

    // The whole sheet in the window, whatever its size.
    m_size->setCurrentIndex(m_size->findData(kFitPage));
    // The comparison keeps a page that is already shown from being set a second time.
    connect(m_page, &QSpinBox::valueChanged, this, [this](int value) {
        value = std::clamp(value, m_page->minimum(), m_page->maximum());
        if (value != m_view->CurrentPage())
            m_view->SetCurrentPage(value);
    });
    connect(m_shift, &QSpinBox::valueChanged, this, [this](int value) { m_view->SetRowShift(value); });
    connect(m_view, &TSpecificPreView::SheetCountChanged, this, [this] { updateSheetBoxes(); });
    // Connected after the initial choice above, so that choice does not run applyViewSize() before
    // the area has its size.
    connect(m_size, &QComboBox::currentIndexChanged, this, [this] { applyViewSize(); });

    AddExtraReceiver(this);
    // The size the user left it at, else the size that shows a whole sheet
    // at 100 %; never larger than the screen's free area.
    QSize wanted = storedSize();
    if (!wanted.isValid()) {
        // A separate sheet object set to pv_Normal is used for measuring, so the view's own size
        // setting is left alone.
        TSpecSheets normal;
        normal.SetSizeView(pv_Normal);
        const QSize sheet = normal.ScreenSize();
        // Frame on both sides plus 8 pixels to spare: a frame width of 1 gives 10.
        const int frame = 2 * area->frameWidth() + 8;
        wanted = QSize(sheet.width() + frame + layout->contentsMargins().left() + layout->contentsMargins().right(),
                       sheet.height() + frame + toolBar->sizeHint().height() + boxes->sizeHint().height()
                           + layout->spacing() * 2 + layout->contentsMargins().bottom());
    }
    resize(wanted);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        resize(std::min(wanted.width(), free.width()), std::min(wanted.height(), free.height()));
        // Subtracting the window's own middle from the screen's puts the two centres together.
        move(free.center() - rect().center());
    }
    layout->activate(); // the area's size, for the zoom, before the window shows
    applyViewSize();
}

// A fixed size goes straight to the view; a fit is worked out from the sheet at pv_Normal. With
// room for 600 x 800 and a sheet of 800 x 1131, the width allows 0.75 and the height 0.707.
// Fitting the page takes the smaller, 0.707. Fitting the width would make the sheet 848 high, more
// than 800, so a vertical scroll bar is needed: 15 pixels for it leave 585 / 800 = 0.731.
void TFormSpecPreView::applyViewSize()
{
    const int chosen = m_size->currentData().toInt();
    if (chosen >= 0) {
        m_view->SetSizeView(TSizeView(chosen));
        return;
    }
    TSpecSheets normal;
    normal.SetSizeView(pv_Normal);
    const QSize sheet = normal.ScreenSize();
    // Room inside the area, less a scroll bar across when only the width fits.
    const QSize room = m_area->maximumViewportSize() - QSize(4, 4);
    double factor = double(room.width()) / sheet.width();
    if (chosen == kFitWidth) {
        if (factor * sheet.height() > room.height())
            factor = double(room.width() - m_area->verticalScrollBar()->sizeHint().width()) / sheet.width();
    } else {
        factor = std::min(factor, double(room.height()) / sheet.height());
    }
    // The floor keeps the zoom positive when the window is so small that no room is left.
    m_view->SetZoom(std::max(0.05, factor));
}

// Only the two fits depend on the window's size; a fixed size stays as it is.
void TFormSpecPreView::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_size->currentData().toInt() < 0)
        applyViewSize();
}

// QDialog brings accepting, rejecting and closing the window here, so the size is stored whichever
// way the preview ends.
void TFormSpecPreView::done(int result)
{
    TTavrelSettings::WriteValue(TTavrelSettings::kTavrelKey, kSizeSetting,
                                QStringLiteral("%1 %2").arg(width()).arg(height()));
    QDialog::done(result);
}

// Undoes the AddExtraReceiver() of the constructor; the two must stay paired, or the registration
// would outlast the window.
TFormSpecPreView::~TFormSpecPreView()
{
    RemoveExtraReceiver(this);
}

// Gives a null pointer for a value outside the list.
QAction *TFormSpecPreView::Action(TCommand command) const
{
    return m_actions.value(int(command));
}

// The sheets come first, because the boxes take their values from them. With the signals blocked,
// setting the shift box does not call SetRowShift() again, and the page is passed to the view by
// hand.
void TFormSpecPreView::Fill()
{
    m_view->Fill();
    const QSignalBlocker blockShift(m_shift);
    m_shift->setValue(m_view->ReadRowShift());
    updateSheetBoxes();
    const QSignalBlocker blockPage(m_page);
    m_page->setValue(1);
    m_view->SetCurrentPage(1);
}

// Changing the range can move the value and emit valueChanged, which would turn the view's page
// halfway through the update. With a count of 0 the spin box keeps 1 as its single value.
void TFormSpecPreView::updateSheetBoxes()
{
    const QSignalBlocker block(m_page);
    m_page->setRange(1, m_view->SheetCount());
    m_page->setValue(m_view->CurrentPage());
    m_pages->setText(QString::number(m_view->SheetCount()));
}

void TFormSpecPreView::Execute(TCommand command)
{
    switch (command) {
    case SendToPrint:
        print(true);
        break;
    case PrintCurrent:
        print(false);
        break;
    case SaveToPdf:
        saveToPdf();
        break;
    case Quit:
        reject();
        break;
    }
}

// An exception from printing ends in a message box here, as it must not travel on through Qt's
// signal handling.
void TFormSpecPreView::print(bool all)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_view->Specification().Cipher.trimmed());
    // Printing to a file (no printer here): the whole cipher names it (the
    // print dialog would take everything after its last dot for a suffix).
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setOutputFileName(SpecPdfFileName(m_view->Specification().Cipher));
    if (!ChoosePrinter(printer, this))
        return;
    try {
        if (all)
            m_view->PrintAll(printer);
        else
            m_view->PrintCurrent(printer);
    } catch (const std::exception &error) {
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(error.what()));
    }
}

// Needs no printer: the sheets of the view are written straight to the chosen path, and an empty
// path means the user cancelled.
void TFormSpecPreView::saveToPdf()
{
    const QString suggested = SpecPdfFileName(m_view->Specification().Cipher);
    QString path;
    if (const TPdfFileChooser &chooser = pdfFileChooser())
        path = chooser(this, suggested);
    else
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить в PDF"), suggested,
                                            QStringLiteral("Файлы PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    try {
        SaveSheetsPdf(m_view->Sheets(), path);
    } catch (const std::exception &error) {
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(error.what()));
    }
}
