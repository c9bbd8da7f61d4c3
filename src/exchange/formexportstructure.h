#pragma once

#include "structureexport.h"

#include "app/rform.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// "Экспорт структуры…": the structure of a product or an assembly unit (the
// tree node it is opened for) written as a CSV file (with the separator
// chosen) or an XLSX workbook (optionally with the summary statement as a
// second sheet). The file is written whole or not at all; the window says
// how many rows went where, or why nothing was written, and closes once a
// file is written.
class TFormExportStructure : public TRForm
{
    Q_OBJECT
public:
    explicit TFormExportStructure(QWidget *parent = nullptr);
    static TShowDecision ShowMode(const TResultCallback &callback);

    QLineEdit *FilePath() const { return m_path; }
    QRadioButton *Xlsx() const { return m_xlsx; }
    QRadioButton *Csv() const { return m_csv; }
    QComboBox *Separator() const { return m_separator; }
    QCheckBox *WithSummary() const { return m_summary; }
    // "Выгрузить": true when the file was written.
    bool Export();

    // Asks for a file name to save to; replaceable by tests.
    static std::function<QString(QWidget *parent, const QString &suggested, const QString &filter)> &AskSaveName();
    // Shows a message (the count, or a failure); replaceable by tests.
    static std::function<void(QWidget *parent, const QString &text, bool failed)> &ShowMessage();

protected:
    bool event(QEvent *event) override;

private:
    void initialise();
    void browse();
    void formatChanged();

    TItemKind m_kind = TItemKind::Izdelie;
    int m_id = 0;
    QLabel *m_owner;
    QRadioButton *m_csv;
    QRadioButton *m_xlsx;
    QComboBox *m_separator;
    QCheckBox *m_summary;
    QLineEdit *m_path;
};

extern const QString kExportStructureAlias;
