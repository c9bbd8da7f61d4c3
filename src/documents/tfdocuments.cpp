/*
 * Lists recent files, shipped templates and the user's own in a tree and runs the chosen command
 * on one of them. A button or a double click leads to Run(), then RunOn(), which checks the file,
 * gets its plan from DocPlan() and calls run(); there a fresh TDoc is set up, a template is filled
 * by fillTemplate(), and the result is shown, printed or written. Only a run that returns true
 * puts the file at the top of the recent ones. The tree is rebuilt by Refresh() after each change,
 * and the path stored in an item is what links a row to its file. File, folder and parameter
 * questions go through replaceable functions.
 */
#include "tfdocuments.h"

#include "app/settings.h"

#include "model/busycursor.h"
#include "model/windowmessages.h"

#include "db/installlayout.h"
#include "db/sessionconnection.h"

#include "docgen/doc.h"
#include "docgen/editrules.h"

#include "formdocparams.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

const QString kDocumentsAlias = QStringLiteral("Документы");

namespace {

// Only file rows carry a path under this role, in column 0. Group rows and the "no files" rows
// leave it unset, so an empty string means that no file is chosen.
constexpr int kPathRole = Qt::UserRole;

// Both letter cases are listed because a file dialog may match patterns case-sensitively. A mixed
// form such as ".Tpl" can then still be reached through the last filter.
const QString kOpenFilter =
    QStringLiteral("Шаблоны и документы (*.tpl *.TPL *.dcm *.DCM);;Шаблоны (*.tpl *.TPL);;"
                   "Документы - отчеты (*.dcm *.DCM);;Все файлы (*)");
// Also the mark by which the save branch of AskFileName() knows that a PDF is wanted, so
// askTarget() must pass this very string.
const QString kPdfFilter = QStringLiteral("PDF (*.pdf)");

TDocumentsStore userSettings()
{
    return {[](const QString &name) { return TTavrelSettings::ReadValue(TTavrelSettings::kTavrelKey, name); },
            [](const QString &name, const QString &value) {
                TTavrelSettings::WriteValue(TTavrelSettings::kTavrelKey, name, value);
            }};
}

QString kindText(TDocFileKind kind)
{
    return kind == TDocFileKind::Template ? QStringLiteral("шаблон")
           : kind == TDocFileKind::Document ? QStringLiteral("документ")
                                            : QString();
}

} // namespace

// Returns a reference to one static function shared by all windows of the class: assigning to it
// replaces the dialog for every later question. An empty result means the user cancelled.
std::function<QString(QWidget *, const QString &, const QString &, const QString &, bool)> &TFDocuments::AskFileName()
{
    static std::function<QString(QWidget *, const QString &, const QString &, const QString &, bool)> ask =
        [](QWidget *parent, const QString &title, const QString &folder, const QString &filter, bool save) {
            if (!save)
                return QFileDialog::getOpenFileName(parent, title, folder, filter);
            // A dialog object is used for saving because the filter the user ends up with decides
            // the suffix, and it has to be read after exec().
            QFileDialog dialog(parent, title, folder);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            // The replace question is asked once the suffix is added.
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
            dialog.setNameFilters({filter, editrules::allFilesFilter()});
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return QString();
            const QString chosen = dialog.selectedFiles().constFirst();
            // Under the PDF filter the name goes through pdfPath(); under the all-files filter it
            // stays exactly as chosen. Document names are left to savePath(), which gets the
            // selected filter.
            if (filter == kPdfFilter)
                return dialog.selectedNameFilter() == filter ? editrules::pdfPath(chosen) : chosen;
            return editrules::savePath(chosen, dialog.selectedNameFilter());
        };
    return ask;
}

// Replaceable in the same way as AskFileName(); an empty result is a cancel.
std::function<QString(QWidget *, const QString &)> &TFDocuments::AskFolder()
{
    static std::function<QString(QWidget *, const QString &)> ask = [](QWidget *parent, const QString &folder) {
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("Папка моих шаблонов"), folder);
    };
    return ask;
}

// A replacement must keep to the contract of TFormDocParams::Ask: return false on cancel, and
// otherwise leave the accepted values in the table.
std::function<bool(QWidget *, const QString &, const QList<TTemplateParam> &, QHash<QString, QString> &)> &
TFDocuments::AskParams()
{
    static std::function<bool(QWidget *, const QString &, const QList<TTemplateParam> &, QHash<QString, QString> &)>
        ask = &TFormDocParams::Ask;
    return ask;
}

TShowDecision TFDocuments::ShowMode(const TResultCallback &)
{
    return {true, smModal};
}

TFDocuments::TFDocuments(QWidget *parent)
    : TRForm(parent)
    , m_files(userSettings(), ShippedTemplatesFolder())
    , m_list(new QTreeWidget)
    , m_path(new QLabel)
{
    // A title that is already set is kept.
    if (windowTitle().isEmpty())
        setWindowTitle(kDocumentsAlias);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("Файл"), QStringLiteral("Вид"), QStringLiteral("Папка")});
    m_list->setRootIsDecorated(true);
    m_list->setUniformRowHeights(true);
    m_list->header()->setStretchLastSection(true);
    m_list->setMinimumSize(620, 360);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_path->setWordWrap(true);

    auto *side = new QVBoxLayout;
    // The inner lambda copies the command, since the parameter is gone by the time of a click.
    // m_buttons is keyed by the command's number, which updateButtons() turns back into a command.
    const auto button = [&](TDocCommand command, const QString &text) {
        auto *b = new QPushButton(text);
        connect(b, &QPushButton::clicked, this, [this, command] { Run(command); });
        side->addWidget(b);
        m_buttons.insert(int(command), b);
    };
    button(TDocCommand::Preview, QStringLiteral("Просмотр"));
    button(TDocCommand::Print, QStringLiteral("Печать…"));
    button(TDocCommand::Pdf, QStringLiteral("В PDF…"));
    button(TDocCommand::SaveDocument, QStringLiteral("Сохранить как документ…"));
    side->addSpacing(16);
    auto *other = new QPushButton(QStringLiteral("Открыть другой файл…"));
    connect(other, &QPushButton::clicked, this, &TFDocuments::OpenOther);
    side->addWidget(other);
    auto *folder = new QPushButton(QStringLiteral("Папка моих шаблонов…"));
    connect(folder, &QPushButton::clicked, this, &TFDocuments::ChooseUserFolder);
    side->addWidget(folder);
    side->addStretch();

    auto *body = new QHBoxLayout;
    body->addWidget(m_list, 1);
    body->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(m_path);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected before the first Refresh(), so the buttons and the path line follow the current
    // row from the start.
    connect(m_list, &QTreeWidget::currentItemChanged, this, &TFDocuments::updateButtons);
    // Activating a group heading or a placeholder does nothing, as neither has a path.
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        if (item && !item->data(0, kPathRole).toString().isEmpty())
            Run(TDocCommand::Preview);
    });
    Refresh();
    resize(900, 480);
    PostInitialize(this);
}

TFDocuments::~TFDocuments() = default;

// AsMessage() sees the event first; what it takes does not reach the base form.
bool TFDocuments::event(QEvent *event)
{
    if (AsMessage(event))
        return true;
    return TRForm::event(event);
}

QPushButton *TFDocuments::Button(TDocCommand command) const
{
    return m_buttons.value(int(command));
}

QString TFDocuments::CurrentFile() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    return item ? item->data(0, kPathRole).toString() : QString();
}

// Compares the strings exactly, so the path must be written as the list holds it. Groups are
// searched from the top: a file that is both recent and shipped is selected among the recent ones.
// Without a match the current row stays as it was.
bool TFDocuments::SelectFile(const QString &path)
{
    for (int g = 0; g < m_list->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = m_list->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            if (group->child(i)->data(0, kPathRole).toString() == path) {
                m_list->setCurrentItem(group->child(i));
                return true;
            }
        }
    }
    return false;
}

void TFDocuments::Refresh()
{
    // Taken before clear(), which destroys the items the path is read from.
    const QString current = CurrentFile();
    m_list->clear();
    for (const TDocFileGroup &g : m_files.Groups()) {
        auto *group = new QTreeWidgetItem(m_list, {g.Title});
        // Enabled but not selectable: the heading can be folded and is drawn normally, yet does
        // not act as a file.
        group->setFlags(Qt::ItemIsEnabled);
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        group->setText(2, QDir::toNativeSeparators(g.Folder));
        group->setToolTip(2, group->text(2));
        for (const QString &path : g.Files) {
            const QFileInfo info(path);
            auto *item = new QTreeWidgetItem(
                group, {info.fileName(), kindText(DocFileKind(path)), QDir::toNativeSeparators(info.absolutePath())});
            item->setData(0, kPathRole, path);
            item->setToolTip(0, path);
        }
        if (g.Files.isEmpty()) {
            // The recent files have no folder, so an empty group there reads "no files" and never
            // "folder not found".
            const bool missing = !g.Folder.isEmpty() && !QFileInfo(g.Folder).isDir();
            auto *none = new QTreeWidgetItem(group, {missing ? QStringLiteral("папка не найдена")
                                                             : QStringLiteral("нет файлов")});
            none->setFlags(Qt::NoItemFlags);
        }
        group->setExpanded(true);
    }
    // A little room after the longest name and kind.
    for (int column : {0, 1}) {
        m_list->resizeColumnToContents(column);
        m_list->setColumnWidth(column, m_list->columnWidth(column) + 16);
    }
    if (!current.isEmpty())
        SelectFile(current);
    // Needed even after SelectFile(): when the file is no longer listed, or nothing was chosen, no
    // row change is sure to bring the buttons up to date.
    updateButtons();
}

void TFDocuments::updateButtons()
{
    const QString path = CurrentFile();
    const TDocFileKind kind = DocFileKind(path);
    // For a document this leaves "save as document" disabled and the other three enabled; with no
    // file chosen all four are off.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setEnabled(!path.isEmpty() && CommandApplies(TDocCommand(it.key()), kind));
    m_path->setText(path.isEmpty() ? QStringLiteral("Выберите шаблон (.tpl) или документ (.dcm).")
                                   : QDir::toNativeSeparators(path));
}

void TFDocuments::warn(const QString &text)
{
    QMessageBox::warning(this, kDocumentsAlias, text);
}

bool TFDocuments::Run(TDocCommand command)
{
    return RunOn(CurrentFile(), command);
}

// True only when the command was carried through. A refused file gets a warning, while a command
// that does not apply or a cancelled question ends silently.
bool TFDocuments::RunOn(const QString &path, TDocCommand command)
{
    const TDocFileCheck check = TDocumentFiles::Check(path);
    if (!check.ok()) {
        // A recent file that has vanished is dropped from the list before the warning. One that
        // exists but fails another test keeps its place.
        if (check.Missing && m_files.Recent().contains(path)) {
            m_files.Forget(path);
            Refresh();
        }
        warn(check.Message);
        return false;
    }
    const std::optional<TDocPlan> plan = DocPlan(command, check.Kind);
    if (!plan || !run(path, check.Kind, *plan))
        return false;
    m_files.Remember(path);
    Refresh();
    // Cleaned the same way as in Remember(), otherwise the exact comparison in SelectFile() could
    // miss the entry just added.
    SelectFile(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    return true;
}

// Returns the file to write, or an empty string when the user cancels, the target is refused or
// replacing is declined; run() stops on empty.
QString TFDocuments::askTarget(const QString &source, bool pdf)
{
    // Only the last suffix is exchanged: "act.v2.tpl" suggests "act.v2.pdf" in the home folder.
    const QString suggested = QDir::home().filePath(QFileInfo(source).completeBaseName() +
                                                    (pdf ? QStringLiteral(".pdf") : QStringLiteral(".dcm")));
    const QString target = AskFileName()(this, pdf ? QStringLiteral("Сохранить документ в PDF")
                                                   : QStringLiteral("Сохранить документ как..."),
                                         suggested, pdf ? kPdfFilter : editrules::documentSaveFilter(), true);
    if (target.isEmpty())
        return {};
    // Tested before the replace question, so the user is not asked about replacing a file that
    // would be refused anyway.
    const QString error = TDocumentFiles::TargetError(source, target);
    if (!error.isEmpty()) {
        warn(error);
        return {};
    }
    if (QFileInfo::exists(target) &&
        QMessageBox::question(this, QStringLiteral("Подтверждение"), editrules::replaceQuestion(target),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return {};
    return target;
}

// Prepares m_doc, which run() must have created already. False means that the user was warned or
// cancelled, and m_doc has been given no template.
bool TFDocuments::fillTemplate(const QString &path)
{
    TTemplateData data;
    const TFileResult read = TTemplateFile::read(path, data);
    if (!read.ok) {
        warn(read.message);
        return false;
    }
    const QString connection = SessionConnectionString();
    // An empty connection is accepted when no query reads the database, so such templates work
    // without one.
    if (connection.isEmpty() && templateparams::readsDatabase(data)) {
        warn(QStringLiteral("Шаблон \"%1\" заполняется из базы данных, а соединения с ней нет: выберите соединение "
                            "(\"Сеанс → Выбрать соединение\").")
                 .arg(QFileInfo(path).fileName()));
        return false;
    }
    const QList<TTemplateParam> params = templateparams::needed(data);
    // A copy, so that a cancelled dialog leaves the remembered values alone. Values from earlier
    // runs appear in fields of the same name.
    QHash<QString, QString> values = m_values;
    if (!params.isEmpty() && !AskParams()(this, QFileInfo(path).completeBaseName(), params, values))
        return false;
    // Merged one by one because Ask() returns only this template's parameters; assigning the table
    // would lose what was typed for other templates.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_values.insert(it.key(), it.value());
    m_doc->setTemplateName(path);
    m_doc->setConnectionString(connection);
    m_doc->setParams(templateparams::parameterList(data, values));
    return true;
}

bool TFDocuments::run(const QString &path, TDocFileKind kind, const TDocPlan &plan)
{
    // Each run starts with a new TDoc, so no template, connection or parameters carry over from
    // the last one. The old object lives until this point or until the window closes.
    delete m_doc;
    m_doc = new TDoc(this);
    m_doc->setMainWindow(this);
    m_doc->setMdiType(false);
    m_doc->setSelectPrinter(true);
    m_doc->setNumberCopies(1);
    m_doc->setTitle(QFileInfo(path).completeBaseName());
    const bool document = kind == TDocFileKind::Document;
    // A document needs neither connection nor parameters and skips this step. For a template it
    // comes before the target question, so cancelling the parameters ends the run early.
    if (!document && !fillTemplate(path))
        return false;
    const QString target = plan.AsksTarget ? askTarget(path, plan.Pdf) : QString();
    if (plan.AsksTarget && target.isEmpty())
        return false;
    if (plan.Pdf) {
        const TBusyCursor busy;
        const TDocResult result = m_doc->ExecutePdf(target, document ? path : QString());
        // Missing fields are reported on their own and do not decide the outcome; the result does.
        if (!result.missing.isEmpty())
            warn(QStringLiteral("В шаблоне нет полей: %1.").arg(result.missing.join(QStringLiteral(", "))));
        if (!result)
            warn(result.message);
        return result.ok();
    }
    // The second argument depends on the mode: the file to open for a document, the file to write
    // when a template is saved, and empty when a template is previewed or printed.
    m_doc->ExecuteMode(plan.Mode, document ? path : target);
    return true;
}

void TFDocuments::OpenOther()
{
    const QString current = CurrentFile();
    // Starts beside the current file, else in the user's folder, else among the shipped templates.
    const QString folder = !current.isEmpty()        ? QFileInfo(current).absolutePath()
                           : !m_files.UserFolder().isEmpty() ? m_files.UserFolder()
                                                             : m_files.ShippedFolder();
    const QString path =
        AskFileName()(this, QStringLiteral("Открыть шаблон или документ"), folder, kOpenFilter, false);
    if (!path.isEmpty())
        RunOn(path, TDocCommand::Preview);
}

void TFDocuments::ChooseUserFolder()
{
    const QString start = m_files.UserFolder().isEmpty() ? QDir::homePath() : m_files.UserFolder();
    const QString folder = AskFolder()(this, start);
    // An empty answer is a cancel, so the stored folder is kept and cannot be cleared from here.
    if (folder.isEmpty())
        return;
    m_files.SetUserFolder(folder);
    Refresh();
}
