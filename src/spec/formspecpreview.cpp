#include "formspecpreview.h"

#include "sheetprinter.h"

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
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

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

// The view sizes, as parts of the sheet's natural size.
const QList<std::pair<TSizeView, QString>> &viewSizes()
{
    static const QList<std::pair<TSizeView, QString>> sizes = {
        {pv_Half, QStringLiteral("17%")},
        {pv_Small, QStringLiteral("35%")},
        {pv_Medium, QStringLiteral("69%")},
        {pv_Normal, QStringLiteral("100%")},
    };
    return sizes;
}

} // namespace

void TFormSpecPreView::SetPrinterChooser(TPrinterChooser chooser)
{
    printerChooser() = std::move(chooser);
}

void TFormSpecPreView::SetPdfFileChooser(TPdfFileChooser chooser)
{
    pdfFileChooser() = std::move(chooser);
}

bool TFormSpecPreView::ChoosePrinter(QPrinter &printer, QWidget *parent)
{
    if (const TPrinterChooser &chooser = printerChooser())
        return chooser(printer, parent);
    PrepareSheetPrinter(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

TFormSpecPreView::TFormSpecPreView(QWidget *parent) : QDialog(parent)
{
    setModal(true);
    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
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
        m_size->addItem(text, int(size));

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
    area->setBackgroundRole(QPalette::Dark);
    area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view = new TSpecificPreView;
    m_view->SetSizeView(pv_Normal);
    area->setWidget(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(toolBar);
    layout->addLayout(boxes);
    layout->addWidget(area, 1);

    m_size->setCurrentIndex(int(viewSizes().size()) - 1);
    connect(m_page, &QSpinBox::valueChanged, this, [this](int value) {
        value = std::clamp(value, m_page->minimum(), m_page->maximum());
        if (value != m_view->CurrentPage())
            m_view->SetCurrentPage(value);
    });
    connect(m_shift, &QSpinBox::valueChanged, this, [this](int value) { m_view->SetRowShift(value); });
    connect(m_view, &TSpecificPreView::SheetCountChanged, this, [this] { updateSheetBoxes(); });
    connect(m_size, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_view->SetSizeView(TSizeView(m_size->itemData(index).toInt()));
    });

    AddExtraReceiver(this);
    const QSize wanted(m_view->width() + 60, 760);
    resize(wanted);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        resize(std::min(wanted.width(), free.width()), std::min(wanted.height(), free.height()));
        move(free.center() - rect().center());
    }
}

TFormSpecPreView::~TFormSpecPreView()
{
    RemoveExtraReceiver(this);
}

QAction *TFormSpecPreView::Action(TCommand command) const
{
    return m_actions.value(int(command));
}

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

void TFormSpecPreView::print(bool all)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_view->Specification().Cipher.trimmed());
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

void TFormSpecPreView::saveToPdf()
{
    const QString suggested =
        QDir::home().filePath((m_view->Specification().Cipher.trimmed().isEmpty() ? QStringLiteral("Спецификация")
                                                                                   : m_view->Specification().Cipher.trimmed())
                              + QStringLiteral(".pdf"));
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
