/*
 * Shows the window that writes a structure to a CSV or XLSX file. The constructor sets up the
 * format choice and asks for the Initialize message, whose handling takes the owner from the tree
 * node and suggests a path. The XLSX button is the single source of the format: formatChanged,
 * browse, initialise and Export all ask it. Export reads the whole structure into memory first,
 * then writes the file and closes the window; on a failure it shows a message and leaves the
 * window open.
 */
#include "formexportstructure.h"

#include "sheetfiles.h"

#include "model/busycursor.h"
#include "model/izd.h"
#include "model/treenodevalue.h"
#include "model/windowmessages.h"

#include "db/connectionpool.h"
#include "db/odbcerror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

const QString kExportStructureAlias = QStringLiteral("Экспорт структуры…");

// Returns a reference to a local static, so an assignment through it takes effect for later calls
// from every window of this class.
std::function<QString(QWidget *, const QString &, const QString &)> &TFormExportStructure::AskSaveName()
{
    static std::function<QString(QWidget *, const QString &, const QString &)> ask =
        [](QWidget *parent, const QString &suggested, const QString &filter) {
            return QFileDialog::getSaveFileName(parent, kExportStructureAlias, suggested, filter);
        };
    return ask;
}

// One function serves success and failure; `failed` picks the warning box instead of the
// information box.
std::function<void(QWidget *, const QString &, bool)> &TFormExportStructure::ShowMessage()
{
    static std::function<void(QWidget *, const QString &, bool)> show = [](QWidget *parent, const QString &text,
                                                                            bool failed) {
        if (failed)
            QMessageBox::warning(parent, kExportStructureAlias, text);
        else
            QMessageBox::information(parent, kExportStructureAlias, text);
    };
    return show;
}

TShowDecision TFormExportStructure::ShowMode(const TResultCallback &)
{
    return {true, smModal};
}

// XLSX is the format chosen at the start. The path is still empty here and is filled in by
// initialise().
TFormExportStructure::TFormExportStructure(QWidget *parent)
    : TRForm(parent), m_owner(new QLabel), m_csv(new QRadioButton(QStringLiteral("CSV (текст с разделителями)"))),
      m_xlsx(new QRadioButton(QStringLiteral("XLSX (книга электронной таблицы)"))), m_separator(new QComboBox),
      m_summary(new QCheckBox(QStringLiteral("Вторым листом — сводная ведомость"))), m_path(new QLineEdit)
{
    if (windowTitle().isEmpty())
        setWindowTitle(kExportStructureAlias);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_owner->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("Узел:"), m_owner);
    auto *formats = new QVBoxLayout;
    formats->addWidget(m_xlsx);
    formats->addWidget(m_summary);
    formats->addWidget(m_csv);
    auto *separatorRow = new QHBoxLayout;
    separatorRow->addSpacing(24);
    separatorRow->addWidget(new QLabel(QStringLiteral("Разделитель:")));
    // The item's data holds the character itself, and Export takes the first character of it; a
    // new entry therefore needs non-empty data.
    m_separator->addItem(QStringLiteral("«;» точка с запятой"), QStringLiteral(";"));
    m_separator->addItem(QStringLiteral("«,» запятая"), QStringLiteral(","));
    m_separator->addItem(QStringLiteral("табуляция"), QStringLiteral("\t"));
    separatorRow->addWidget(m_separator);
    separatorRow->addStretch();
    formats->addLayout(separatorRow);
    form->addRow(QStringLiteral("Формат:"), formats);
    auto *pathRow = new QHBoxLayout;
    m_path->setObjectName(QStringLiteral("FilePath"));
    m_path->setMinimumWidth(420);
    pathRow->addWidget(m_path, 1);
    auto *browse = new QPushButton(QStringLiteral("Обзор…"));
    pathRow->addWidget(browse);
    form->addRow(QStringLiteral("Файл:"), pathRow);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Одна строка на связь в порядке дерева; сборочная единица, "
                                                "встреченная снова,\nзаписывается одной строкой со ссылкой на свой состав.")));
    auto *buttons = new QDialogButtonBox;
    auto *run = buttons->addButton(QStringLiteral("Выгрузить"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отказ"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // Checked before the signal is connected, so the toggle does not reach formatChanged; the
    // direct call below sets the enabled states instead.
    m_xlsx->setChecked(true);
    // One connection is enough: the two radio buttons share a parent and exclude each other, so
    // choosing CSV also toggles this one.
    connect(m_xlsx, &QRadioButton::toggled, this, &TFormExportStructure::formatChanged);
    connect(browse, &QPushButton::clicked, this, &TFormExportStructure::browse);
    connect(run, &QPushButton::clicked, this, &TFormExportStructure::Export);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    formatChanged();
    PostInitialize(this);
}

// Consumes message events and passes the rest to the base class; Initialize leads to initialise().
bool TFormExportStructure::event(QEvent *event)
{
    if (const TMessageEvent *message = AsMessage(event)) {
        if (message->Msg() == Msg::Initialize)
            initialise();
        return true;
    }
    return TRForm::event(event);
}

void TFormExportStructure::initialise()
{
    const TIzdNode *node = NodeValue() ? &NodeValue()->Item : nullptr;
    const std::optional<TItemKind> kind = node ? Schema::ParentKindOf(node->TableName) : std::nullopt;
    // m_id keeps its 0 in this case. The export button stays enabled, and it is the check in
    // Export that refuses to run.
    if (!kind) {
        m_owner->setText(QStringLiteral("выберите в дереве изделие или сборочную единицу"));
        return;
    }
    m_kind = *kind;
    m_id = node->Id;
    m_owner->setText(Schema::RussianName(m_kind) + QStringLiteral(" ") + (node->Cipher + u' ' + node->Named).trimmed());
    // The suffix follows the format chosen at this moment; later switches are handled by
    // formatChanged. A node without a cipher gets the word "состав" as its name.
    m_path->setText(QDir::home().filePath(FileSafeName(node->Cipher.isEmpty() ? QStringLiteral("состав") : node->Cipher)
                                          + (m_xlsx->isChecked() ? QStringLiteral(".xlsx") : QStringLiteral(".csv"))));
}

// Keeps the options and the file's suffix in step with the format: the summary sheet goes with
// XLSX, the separator with CSV.
void TFormExportStructure::formatChanged()
{
    const bool xlsx = m_xlsx->isChecked();
    m_summary->setEnabled(xlsx);
    m_separator->setEnabled(!xlsx);
    const QString path = m_path->text();
    // With no path there is no name to change; the call from the constructor ends here.
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // completeBaseName drops just the last suffix, so dots in a cipher survive: "АБ.01.xlsx"
    // becomes "АБ.01.csv", in the same directory.
    m_path->setText(info.dir().filePath(info.completeBaseName() + (xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv"))));
}

void TFormExportStructure::browse()
{
    // The filter follows the chosen format; a cancelled dialog gives an empty name and leaves the
    // path as it was.
    const QString filter = m_xlsx->isChecked() ? QStringLiteral("Книги XLSX (*.xlsx)") : QStringLiteral("Файлы CSV (*.csv)");
    const QString chosen = AskSaveName()(this, m_path->text(), filter);
    if (!chosen.isEmpty())
        m_path->setText(chosen);
}

// Needs an owner from initialise() and a path. Returns true and closes the window after the file
// is written; the refusals and the exceptions caught below show a message and return false, so the
// user can correct the path and try again.
bool TFormExportStructure::Export()
{
    const QString path = m_path->text().trimmed();
    if (m_id <= 0 || path.isEmpty()) {
        ShowMessage()(this, m_id <= 0 ? QStringLiteral("Нет узла для экспорта") : QStringLiteral("Укажите файл"), true);
        return false;
    }
    try {
        TBusyCursor busy;
        // Declared outside the block below, so the connection is given back once reading ends and
        // the file is written from memory.
        TStructureExport exported;
        {
            TPooledConnection connection(cuDontUse);
            if (!connection)
                throw EODBCFatalError(QStringLiteral("Нет соединения с базой данных"));
            exported = ReadStructureExport(*connection.get(), m_kind, m_id);
        }
        // A vanished owner comes back as a flag; it is thrown so that it is reported like the
        // other failures and no file is touched.
        if (!exported.OwnerFound)
            throw ETableFileError(QStringLiteral("Узла нет в базе данных: его удалили"));
        if (m_xlsx->isChecked()) {
            // Written beside the target and moved over it once whole.
            const QString temporary = path + QStringLiteral(".part");
            // The list holds pointers into `exported`, which must stay alive until WriteXlsxBook
            // returns.
            QList<const TExportSheet *> sheets{&exported.Structure};
            if (m_summary->isChecked())
                sheets.append(&exported.Summary);
            WriteXlsxBook(temporary, sheets);
            // QFile::rename does not overwrite an existing file, so the old target has to go
            // first.
            QFile::remove(path);
            if (!QFile::rename(temporary, path)) {
                // Without this the temporary file would be left beside the target.
                QFile::remove(temporary);
                throw ETableFileError(QStringLiteral("Файл %1 не записан").arg(QDir::toNativeSeparators(path)));
            }
        } else {
            QSaveFile file(path);
            // QSaveFile writes to a temporary file and replaces the target in commit(); a failure
            // of open or write skips the commit, and an earlier file at that path remains. The
            // separator is ";", "," or a tab, from the data of the chosen item.
            if (!file.open(QIODevice::WriteOnly) || file.write(CsvSheetBytes(exported.Structure, m_separator->currentData().toString().front())) < 0
                || !file.commit())
                throw ETableFileError(
                    QStringLiteral("Файл %1 не записан: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        }
        // Counts the rows of the structure sheet; those of the summary sheet are not included.
        ShowMessage()(this,
                      QStringLiteral("Записано строк: %1\nв файл %2")
                          .arg(exported.Structure.Rows.size())
                          .arg(QDir::toNativeSeparators(path)),
                      false);
    } catch (const ETableFileError &error) {
        ShowMessage()(this, error.message(), true);
        return false;
    } catch (const EWalkError &error) {
        ShowMessage()(this, error.message(), true);
        return false;
    } catch (const EODBCException &error) {
        ShowMessage()(this, error.message(), true);
        return false;
    }
    done(QDialog::Accepted);
    return true;
}
