#pragma once

#include "specificpreview.h"

#include <QDialog>

#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;

// The file a specification is printed or saved to by default: the whole
// cipher (a "/" in it made "_") and ".pdf", in the home folder.
QString SpecPdfFileName(const QString &cipher);

// The print preview of a specification: the sheet control at pv_Normal in
// a scrolling area, the sheet number, the sheet count and the row shift,
// printing of every sheet or the current one (one print job each; the
// print dialog offers a PDF file as well) and saving as a PDF file.
class TFormSpecPreView : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSpecPreView(QWidget *parent = nullptr);
    ~TFormSpecPreView() override;

    TSpecificPreView *SpecPreView() const { return m_view; }
    QSpinBox *PageBox() const { return m_page; }
    QLineEdit *PagesBox() const { return m_pages; }
    QSpinBox *ShiftBox() const { return m_shift; }
    QComboBox *SizeBox() const { return m_size; }

    // Fills the sheets, then the boxes: sheets 1 to the count, the row
    // shift read anew from the setting.
    void Fill();

    enum TCommand { SendToPrint, PrintCurrent, SaveToPdf, Quit };
    QAction *Action(TCommand command) const;
    void Execute(TCommand command);

    // How a printer is chosen (the print dialog by default; false: the
    // user cancelled) and where a PDF file goes (a file dialog; empty:
    // cancelled). Tests put their own here.
    using TPrinterChooser = std::function<bool(QPrinter &printer, QWidget *parent)>;
    using TPdfFileChooser = std::function<QString(QWidget *parent, const QString &suggested)>;
    static void SetPrinterChooser(TPrinterChooser chooser);
    static void SetPdfFileChooser(TPdfFileChooser chooser);
    static bool ChoosePrinter(QPrinter &printer, QWidget *parent);

    // Remembers the window's size for the next preview.
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The view size or zoom the size box holds.
    void applyViewSize();
    void updateSheetBoxes();
    void print(bool all);
    void saveToPdf();

    TSpecificPreView *m_view;
    QSpinBox *m_page;
    QLineEdit *m_pages;
    QSpinBox *m_shift;
    QComboBox *m_size;
    QScrollArea *m_area;
    QList<QAction *> m_actions;
};
