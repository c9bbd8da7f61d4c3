/*
 * Leads the user through reading a table file, checking the plan and loading it. ReadFile fills
 * m_table and shows its columns with a field choice for each; Next reads those choices back, has
 * PlanImport build m_plan and shows it; Load applies that same plan. The two members carry the
 * state between the steps, and showStep derives from them which buttons can be used, so they must
 * be up to date before it is called. Failures are shown inside the pages instead of in message
 * boxes.
 */
#include "formimportstructure.h"

#include "importmappingstore.h"
#include "sheetfiles.h"

#include "model/busycursor.h"
#include "model/columnlimits.h"
#include "model/izd.h"
#include "model/treenodevalue.h"
#include "model/linkrowwriter.h"
#include "model/windowmessages.h"

#include "db/connectionpool.h"
#include "db/odbcerror.h"
#include "db/sessionconnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

const QString kImportStructureAlias = QStringLiteral("Импорт структуры…");

namespace {

// Column numbers of the preview list, in the order of its header labels and of the strings given
// to each item in Next.
enum TLineColumn { ColLine, ColLevel, ColKind, ColCipher, ColNamed, ColWhat };

// Indexed by the page number of m_steps, so the titles and the pages must be added in the same
// order.
const QStringList kStepTitles{QStringLiteral("Шаг 1 из 3. Файл и столбцы"), QStringLiteral("Шаг 2 из 3. Проверка"),
                              QStringLiteral("Шаг 3 из 3. Загрузка")};

// Lends a pooled connection to `read` for the length of the call; `read` must not keep the
// reference. The lack of a connection is thrown, so callers need one catch for that and for the
// failures of the work itself.
template <class Read>
void withConnection(Read read)
{
    TPooledConnection connection(cuDontUse);
    if (!connection)
        throw EODBCFatalError(QStringLiteral("Нет соединения с базой данных"));
    read(*connection.get());
}

// The callers catch std::exception, and the message() of the two known classes is reached by a
// cast; for another exception what() is taken as UTF-8.
QString failureText(const std::exception &error)
{
    if (const auto *table = dynamic_cast<const ETableFileError *>(&error))
        return table->message();
    if (const auto *odbc = dynamic_cast<const EODBCException *>(&error))
        return odbc->message();
    return QString::fromUtf8(error.what());
}

// The first match wins. Errors come first, so a faulty line is red even if its item or link is
// marked New; then new is green, a changed link is brown and the rest are grey. The comparison is
// with the exact wording of line.Text, so a change of those two texts in the plan must be repeated
// here.
QColor actionColor(const TImportLine &line)
{
    if (line.Text == u"ошибка" || line.Text == u"ниже строки с ошибкой")
        return QColor(0xb0, 0x00, 0x20);
    if (line.Item == TImportItemAction::New || line.Link == TImportLinkAction::New)
        return QColor(0x00, 0x60, 0x20);
    if (line.Link == TImportLinkAction::Changed)
        return QColor(0x90, 0x50, 0x00);
    return QColor(0x50, 0x50, 0x50);
}

} // namespace

// The static function object is shared by the windows of this class; assigning through the
// reference replaces the dialog.
std::function<QString(QWidget *, const QString &)> &TFormImportStructure::AskOpenName()
{
    static std::function<QString(QWidget *, const QString &)> ask = [](QWidget *parent, const QString &filter) {
        return QFileDialog::getOpenFileName(parent, kImportStructureAlias, QString(), filter);
    };
    return ask;
}

TShowDecision TFormImportStructure::ShowMode(const TResultCallback &)
{
    return {true, smModal};
}

// Builds the pages in the order of their numbers, 0 to 2, because showStep selects them by index.
// The four buttons are created once and serve all the pages, with showStep hiding those that do
// not apply.
TFormImportStructure::TFormImportStructure(QWidget *parent)
    : TRForm(parent), m_steps(new QStackedWidget), m_stepTitle(new QLabel), m_path(new QLineEdit),
      m_into(new QCheckBox), m_columns(new QTableWidget), m_summary(new QLabel), m_errors(new QListWidget),
      m_lines(new QTreeWidget), m_result(new QLabel), m_back(new QPushButton(QStringLiteral("< Назад"))),
      m_next(new QPushButton(QStringLiteral("Далее >"))), m_load(new QPushButton(QStringLiteral("Загрузить"))),
      m_close(new QPushButton(QStringLiteral("Отказ")))
{
    if (windowTitle().isEmpty())
        setWindowTitle(kImportStructureAlias);
    auto *layout = new QVBoxLayout(this);
    QFont bold = m_stepTitle->font();
    bold.setBold(true);
    m_stepTitle->setFont(bold);
    layout->addWidget(m_stepTitle);

    // Step 1: the file and its columns.
    auto *first = new QWidget;
    auto *firstLayout = new QVBoxLayout(first);
    firstLayout->setContentsMargins(0, 0, 0, 0);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("Файл (CSV или XLSX):")));
    m_path->setObjectName(QStringLiteral("FilePath"));
    pathRow->addWidget(m_path, 1);
    auto *browse = new QPushButton(QStringLiteral("Обзор…"));
    pathRow->addWidget(browse);
    auto *read = new QPushButton(QStringLiteral("Прочитать"));
    pathRow->addWidget(read);
    firstLayout->addLayout(pathRow);
    firstLayout->addWidget(m_into);
    firstLayout->addWidget(new QLabel(QStringLiteral("Какое поле в каком столбце (сопоставление запоминается для файлов "
                                                     "с такими же заголовками):")));
    m_columns->setObjectName(QStringLiteral("Columns"));
    m_columns->setColumnCount(3);
    m_columns->setHorizontalHeaderLabels(
        {QStringLiteral("Столбец файла"), QStringLiteral("Первое значение"), QStringLiteral("Поле")});
    m_columns->horizontalHeader()->setStretchLastSection(true);
    m_columns->verticalHeader()->hide();
    m_columns->setColumnWidth(0, 220);
    m_columns->setColumnWidth(1, 300);
    // The cells just display the file's contents; the choice is made in the combo boxes of the
    // third column.
    m_columns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    firstLayout->addWidget(m_columns, 1);
    m_steps->addWidget(first);

    // Step 2: the preview.
    auto *second = new QWidget;
    auto *secondLayout = new QVBoxLayout(second);
    secondLayout->setContentsMargins(0, 0, 0, 0);
    m_summary->setWordWrap(true);
    secondLayout->addWidget(m_summary);
    m_errors->setObjectName(QStringLiteral("Errors"));
    m_errors->setMaximumHeight(130);
    secondLayout->addWidget(m_errors);
    m_lines->setObjectName(QStringLiteral("Lines"));
    m_lines->setRootIsDecorated(false);
    m_lines->setUniformRowHeights(true);
    m_lines->setHeaderLabels({QStringLiteral("Строка"), QStringLiteral("Уровень"), QStringLiteral("Вид"),
                              QStringLiteral("Обозначение"), QStringLiteral("Наименование"), QStringLiteral("Что будет")});
    // One width for each of the six columns of TLineColumn, in the same order.
    const QList<int> widths{56, 60, 130, 160, 230, 360};
    for (int i = 0; i < widths.size(); ++i)
        m_lines->setColumnWidth(i, widths[i]);
    secondLayout->addWidget(m_lines, 1);
    m_steps->addWidget(second);

    // Step 3: the result.
    auto *third = new QWidget;
    auto *thirdLayout = new QVBoxLayout(third);
    m_result->setObjectName(QStringLiteral("Result"));
    m_result->setWordWrap(true);
    m_result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    thirdLayout->addWidget(m_result, 1);
    m_steps->addWidget(third);

    layout->addWidget(m_steps, 1);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(m_back, QDialogButtonBox::ActionRole);
    buttons->addButton(m_next, QDialogButtonBox::ActionRole);
    buttons->addButton(m_load, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_close, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // A chosen file is read at once, while a path typed by hand waits for Enter or the read
    // button.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen =
            AskOpenName()(this, QStringLiteral("Таблицы (*.xlsx *.csv *.txt);;Все файлы (*)"));
        if (!chosen.isEmpty()) {
            m_path->setText(chosen);
            ReadFile();
        }
    });
    connect(read, &QPushButton::clicked, this, &TFormImportStructure::ReadFile);
    connect(m_path, &QLineEdit::returnPressed, this, &TFormImportStructure::ReadFile);
    connect(m_back, &QPushButton::clicked, this, &TFormImportStructure::Back);
    connect(m_next, &QPushButton::clicked, this, &TFormImportStructure::Next);
    connect(m_load, &QPushButton::clicked, this, &TFormImportStructure::Load);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(1060, 640);
    // No table has been read yet, so this also disables the Next button.
    showStep(0);
    PostInitialize(this);
}

// Initialize is answered by initialise(); other message events are consumed without effect, and
// the remaining events go to the base class.
bool TFormImportStructure::event(QEvent *event)
{
    if (const TMessageEvent *message = AsMessage(event)) {
        if (message->Msg() == Msg::Initialize)
            initialise();
        return true;
    }
    return TRForm::event(event);
}

// The selected node is optional here, unlike in the export: without a suitable one m_node stays
// empty, the check box is disabled and the import can still go on.
void TFormImportStructure::initialise()
{
    const TIzdNode *node = NodeValue() ? &NodeValue()->Item : nullptr;
    const std::optional<TItemKind> kind = node ? Schema::ParentKindOf(node->TableName) : std::nullopt;
    if (kind) {
        m_node = std::make_pair(*kind, node->Id);
        m_into->setText(QStringLiteral("Строки уровня 1 — в выбранный узел: ") + Schema::RussianName(*kind) + u' '
                        + (node->Cipher + u' ' + node->Named).trimmed());
        // Left unchecked until a file is read; ReadFile then sets it by whether the file has a
        // level column.
        m_into->setChecked(false);
    } else {
        m_into->setText(QStringLiteral("Строки уровня 1 — в выбранный узел (выберите в дереве изделие или сборочную "
                                       "единицу)"));
        m_into->setEnabled(false);
    }
}

int TFormImportStructure::Step() const
{
    return m_steps->currentIndex();
}

// Sets every button from the step and the state: Next needs a table with a header, Load a plan
// without errors. Step 2 offers neither Back nor Load, so the same plan cannot be loaded again
// from there.
void TFormImportStructure::showStep(int step)
{
    m_steps->setCurrentIndex(step);
    m_stepTitle->setText(kStepTitles.value(step));
    m_back->setVisible(step == 1);
    m_next->setVisible(step == 0);
    m_next->setEnabled(!m_table.Header.isEmpty());
    m_load->setVisible(step == 1);
    m_load->setEnabled(step == 1 && m_plan.Errors.isEmpty());
    m_close->setText(step == 2 ? QStringLiteral("Закрыть") : QStringLiteral("Отказ"));
}

// Returns true when a table with a header was read and its columns are shown. On a failure the
// table is empty, the reason stands in the column table and the window is on the first step.
bool TFormImportStructure::ReadFile()
{
    // Dropped before reading, so that a failure cannot leave the previous file's rows in use.
    m_table = {};
    try {
        TBusyCursor busy;
        m_table = ReadTableFile(m_path->text().trimmed());
        // An empty header is the sign of "no table" for showStep and Next, so a file without one
        // counts as a failure.
        if (m_table.Header.isEmpty())
            throw ETableFileError(QStringLiteral("В файле нет строки заголовков"));
        std::optional<TImportMapping> mapping;
        // A mapping remembered for these headers takes precedence; without one the fields are
        // guessed from the header texts.
        withConnection([&](TODBCConnection &connection) { mapping = RememberedMapping(connection, m_table.Header); });
        showColumns(mapping.value_or(MappingFromHeader(m_table.Header)));
    } catch (const std::exception &error) {
        // Needed again here because the file may have been read well and the connection or the
        // mapping have failed after it.
        m_table = {};
        showColumns({});
        // With the table empty, showColumns has left no rows; one is added and spread over the
        // three columns to hold the message. It has no combo box, so Mapping() passes over it.
        m_columns->setRowCount(1);
        auto *item = new QTableWidgetItem(failureText(error));
        item->setForeground(QColor(0xb0, 0x00, 0x20));
        m_columns->setItem(0, 0, item);
        m_columns->setSpan(0, 0, 1, 3);
        showStep(0);
        return false;
    }
    // Without a level column the selected node is offered as the owner of the rows. This must
    // follow showColumns, because Mapping() reads the combo boxes made there.
    m_into->setChecked(m_node && !Mapping().Column(TExchangeField::Level));
    showStep(0);
    return true;
}

// Makes one row for each file column: its header, a sample value and the field choice, preset from
// `mapping`.
void TFormImportStructure::showColumns(const TImportMapping &mapping)
{
    // Removes the span that an earlier error message may have left over the first row.
    m_columns->clearSpans();
    m_columns->setRowCount(int(m_table.Header.size()));
    const QString firstRow;
    for (int c = 0; c < m_table.Header.size(); ++c) {
        m_columns->setItem(c, 0, new QTableWidgetItem(m_table.Header[c]));
        // The sample comes from the first data row; value(c) gives an empty string when that row
        // has fewer cells than the header.
        const QString sample = m_table.Rows.isEmpty() ? QString() : m_table.Rows.front().Cells.value(c);
        m_columns->setItem(c, 1, new QTableWidgetItem(sample.simplified()));
        auto *fields = new QComboBox;
        // Index 0 means "no field"; Mapping() and MapColumn rely on this entry being first.
        fields->addItem(QStringLiteral("—"));
        for (const TExchangeColumn &column : ExchangeColumns())
            fields->addItem(column.Title, int(column.Field));
        // The mapping goes from field to column, so it is searched by value. With Cipher mapped to
        // 2, the combo box of the third row, c = 2, is set to that field.
        for (auto it = mapping.Columns.begin(); it != mapping.Columns.end(); ++it)
            if (it.value() == c)
                fields->setCurrentIndex(fields->findData(int(it.key())));
        m_columns->setCellWidget(c, 2, fields);
    }
}

// The combo boxes themselves hold the user's choice, and the mapping is built from them anew at
// each call.
TImportMapping TFormImportStructure::Mapping() const
{
    TImportMapping mapping;
    for (int c = 0; c < m_columns->rowCount(); ++c)
        if (const auto *fields = qobject_cast<const QComboBox *>(m_columns->cellWidget(c, 2)))
            if (fields->currentIndex() > 0) {
                const auto field = TExchangeField(fields->currentData().toInt());
                // A field chosen twice keeps its leftmost column: with Cipher in columns 1 and 4,
                // column 1 is used and 4 is ignored.
                if (!mapping.Columns.contains(field))
                    mapping.Columns.insert(field, c);
            }
    return mapping;
}

// Does by code what the user does in the combo box; nullopt selects the "no field" entry. A row
// without a combo box, or a column outside the table, is left alone.
void TFormImportStructure::MapColumn(int column, std::optional<TExchangeField> field)
{
    if (auto *fields = qobject_cast<QComboBox *>(m_columns->cellWidget(column, 2)))
        fields->setCurrentIndex(field ? fields->findData(int(*field)) : 0);
}

// Plans the import and shows the preview. The second step is reached even when planning fails,
// with the failure listed as an error and Load disabled.
void TFormImportStructure::Next()
{
    // The button is disabled without a table, so this serves direct calls: the file is read first,
    // and a failed reading leaves the window on the first step.
    if (m_table.Header.isEmpty() && !ReadFile())
        return;
    const TImportMapping mapping = Mapping();
    std::optional<std::pair<TItemKind, int>> into;
    // The node is passed on just when the box is checked; otherwise PlanImport gets an empty
    // `into`.
    if (m_into->isChecked() && m_node)
        into = m_node;
    try {
        TBusyCursor busy;
        withConnection([&](TODBCConnection &connection) {
            // The plan comes first: if it throws, the mapping is not remembered. Errors that are
            // merely listed in the plan do not prevent this.
            m_plan = PlanImport(connection, m_table, mapping, into);
            RememberMapping(connection, m_table.Header, mapping);
        });
    } catch (const std::exception &error) {
        // A plan built before RememberMapping threw is discarded too. The error put in its place
        // is what keeps Load from running on an empty plan.
        m_plan = {};
        m_plan.Errors.append({0, failureText(error)});
    }
    m_errors->clear();
    for (const TImportError &error : m_plan.Errors) {
        auto *item = new QListWidgetItem(error.Text());
        item->setForeground(QColor(0xb0, 0x00, 0x20));
        m_errors->addItem(item);
    }
    // Takes the list away when there is nothing in it, leaving its room to the lines.
    m_errors->setVisible(!m_plan.Errors.isEmpty());
    m_summary->setText(m_plan.Summary()
                       + (m_plan.Errors.isEmpty() ? QStringLiteral(".\nСуществующие ДСЕ не меняются; связи, которых нет в "
                                                                   "файле, остаются как есть.")
                                                  : QStringLiteral(".\nИсправьте файл или сопоставление: при ошибках "
                                                                   "ничего не загружается.")));
    m_lines->clear();
    // The items are collected and added in one call, which spares the view an update for each line
    // of a large file.
    QList<QTreeWidgetItem *> items;
    for (const TImportLine &line : m_plan.Lines) {
        auto *item = new QTreeWidgetItem(QStringList{QString::number(line.Line), QString::number(line.Level),
                                                     Schema::RussianName(line.Kind), line.Cipher.simplified(),
                                                     line.Named.simplified(), line.Text});
        item->setForeground(ColWhat, actionColor(line));
        // The tool tip repeats the text in full, since the column may be too narrow for it.
        item->setToolTip(ColWhat, line.Text);
        item->setTextAlignment(ColLine, Qt::AlignRight);
        item->setTextAlignment(ColLevel, Qt::AlignCenter);
        items.append(item);
    }
    m_lines->addTopLevelItems(items);
    // Comes after m_plan is set, because showStep enables Load by the plan's errors.
    showStep(1);
}

// The table and the chosen fields are kept, so the mapping can be corrected and Next pressed again
// to plan anew.
void TFormImportStructure::Back()
{
    showStep(0);
}

// Applies the plan as it was previewed, without reading the file or the choices again. Whether it
// succeeds or throws, the window ends on the last step with the counts or the reason.
void TFormImportStructure::Load()
{
    // Repeats the condition of the button, for a call that does not come from it.
    if (!m_plan.Errors.isEmpty())
        return;
    try {
        TBusyCursor busy;
        const TImportResult result = ApplyImport(SessionConnectionString(), m_plan);
        m_result->setText(QStringLiteral("Загружено одной транзакцией:\n\nновых ДСЕ: %1\nновых связей: %2\nизменённых "
                                         "связей: %3\nновых персон: %4")
                              .arg(result.ItemsWritten)
                              .arg(result.LinksWritten)
                              .arg(result.LinksChanged)
                              .arg(result.PeopleWritten));
    } catch (const std::exception &error) {
        m_result->setText(QStringLiteral("Ничего не загружено:\n\n") + failureText(error));
    }
    showStep(2);
}
