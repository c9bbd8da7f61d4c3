#pragma once

#include "csvtable.h"
#include "structureimport.h"

#include "app/rform.h"

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;

// "Импорт структуры…" in three steps. 1: the file (CSV or XLSX) and the
// mapping of its columns to the fields, opened as last remembered for that
// header (or found from the titles), and whether the rows of level 1 go into
// the tree node the window was opened for. 2: the preview, a line per row
// with what will happen to it, and every error with its line; "Загрузить"
// only without errors. 3: what was written, in one transaction, or why
// nothing was.
class TFormImportStructure : public TRForm
{
    Q_OBJECT
public:
    explicit TFormImportStructure(QWidget *parent = nullptr);
    static TShowDecision ShowMode(const TResultCallback &callback);

    int Step() const; // 0, 1, 2
    QLineEdit *FilePath() const { return m_path; }
    QTableWidget *Columns() const { return m_columns; }
    QCheckBox *IntoNode() const { return m_into; }
    QTreeWidget *Lines() const { return m_lines; }
    QListWidget *Errors() const { return m_errors; }
    QLabel *Result() const { return m_result; }
    QPushButton *NextButton() const { return m_next; }
    QPushButton *LoadButton() const { return m_load; }
    const TImportPlan &Plan() const { return m_plan; }

    // Reads the file named (and maps its columns); false when it cannot be read.
    bool ReadFile();
    // The mapping the column list shows.
    TImportMapping Mapping() const;
    // Maps the file's column to a field (nullopt: to none).
    void MapColumn(int column, std::optional<TExchangeField> field);
    // "Далее": the preview of step 2 (and the mapping remembered).
    void Next();
    void Back();
    // "Загрузить": writes, and shows step 3.
    void Load();

    static std::function<QString(QWidget *parent, const QString &filter)> &AskOpenName();

protected:
    bool event(QEvent *event) override;

private:
    void initialise();
    void showStep(int step);
    void showColumns(const TImportMapping &mapping);

    std::optional<std::pair<TItemKind, int>> m_node;
    TSheetTable m_table;
    TImportPlan m_plan;
    QStackedWidget *m_steps;
    QLabel *m_stepTitle;
    QLineEdit *m_path;
    QCheckBox *m_into;
    QTableWidget *m_columns;
    QLabel *m_summary;
    QListWidget *m_errors;
    QTreeWidget *m_lines;
    QLabel *m_result;
    QPushButton *m_back;
    QPushButton *m_next;
    QPushButton *m_load;
    QPushButton *m_close;
};

extern const QString kImportStructureAlias;
