/*
 * Shows the window that packs a drawing set and reports what was missing. The constructor builds
 * the widgets and asks for the Initialize message; its handling takes the owner from the tree node
 * into m_kind and m_id and suggests a path. Pack checks these, calls PackDrawingSet on a pooled
 * connection and passes the set to showResult, or turns an exception into a message. The dialogs
 * are reached through replaceable functions.
 */
#include "formdrawingset.h"

#include "csvtable.h"
#include "drawingsetpack.h"
#include "sheetfiles.h"

#include "model/busycursor.h"
#include "model/treenodevalue.h"
#include "model/windowmessages.h"

#include "db/connectionpool.h"
#include "db/odbcerror.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

const QString kDrawingSetAlias = QStringLiteral("Собрать комплект…");

// The function object is a local static returned by reference, so assigning to the result replaces
// the dialog for every window of this class until it is assigned again.
std::function<QString(QWidget *, const QString &)> &TFormDrawingSet::AskSaveName()
{
    static std::function<QString(QWidget *, const QString &)> ask = [](QWidget *parent, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, kDrawingSetAlias, suggested, QStringLiteral("Архивы ZIP (*.zip)"));
    };
    return ask;
}

// Shared in the same way as AskSaveName; Pack sends its refusals and its caught exceptions through
// here.
std::function<void(QWidget *, const QString &)> &TFormDrawingSet::ShowFailure()
{
    static std::function<void(QWidget *, const QString &)> show = [](QWidget *parent, const QString &text) {
        QMessageBox::warning(parent, kDrawingSetAlias, text);
    };
    return show;
}

TShowDecision TFormDrawingSet::ShowMode(const TResultCallback &)
{
    return {true, smModal};
}

TFormDrawingSet::TFormDrawingSet(QWidget *parent)
    : TRForm(parent), m_owner(new QLabel), m_path(new QLineEdit), m_run(nullptr), m_result(new QLabel),
      m_missingTitle(new QLabel(QStringLiteral("Не найдены файлы:"))), m_missing(new QTreeWidget)
{
    // A title already set by the base class is kept.
    if (windowTitle().isEmpty())
        setWindowTitle(kDrawingSetAlias);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_owner->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("Узел:"), m_owner);
    auto *pathRow = new QHBoxLayout;
    m_path->setObjectName(QStringLiteral("FilePath"));
    m_path->setMinimumWidth(460);
    pathRow->addWidget(m_path, 1);
    auto *browse = new QPushButton(QStringLiteral("Обзор…"));
    pathRow->addWidget(browse);
    form->addRow(QStringLiteral("Файл ZIP:"), pathRow);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("В архив войдут файлы чертежей, названные ДСЕ состава (каждый один раз),\n"
                                                "спецификация и сводная ведомость в PDF и опись комплекта (CSV).")));
    m_result->setObjectName(QStringLiteral("Result"));
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The result and the missing list stay hidden until showResult has something to put there.
    m_result->hide();
    layout->addWidget(m_result);
    m_missingTitle->hide();
    layout->addWidget(m_missingTitle);
    m_missing->setObjectName(QStringLiteral("MissingList"));
    m_missing->setHeaderLabels({QStringLiteral("Обозначение"), QStringLiteral("Наименование"), QStringLiteral("Файл")});
    m_missing->setRootIsDecorated(false);
    m_missing->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_missing->setMinimumHeight(160);
    m_missing->header()->setStretchLastSection(true);
    m_missing->hide();
    layout->addWidget(m_missing, 1);
    auto *buttons = new QDialogButtonBox;
    m_run = buttons->addButton(QStringLiteral("Собрать"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(browse, &QPushButton::clicked, this, &TFormDrawingSet::browse);
    connect(m_run, &QPushButton::clicked, this, &TFormDrawingSet::Pack);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Comes last because the answer to this message, initialise(), writes into the widgets created
    // above.
    PostInitialize(this);
}

// A message event is consumed here whatever its number, and Initialize is the one acted on; other
// events go on to the base class.
bool TFormDrawingSet::event(QEvent *event)
{
    if (const TMessageEvent *message = AsMessage(event)) {
        if (message->Msg() == Msg::Initialize)
            initialise();
        return true;
    }
    return TRForm::event(event);
}

void TFormDrawingSet::initialise()
{
    const TIzdNode *node = NodeValue() ? &NodeValue()->Item : nullptr;
    // Without a node, or with one whose table is no parent kind, `kind` is empty: m_id then stays
    // 0 and the button is disabled.
    const std::optional<TItemKind> kind = node ? Schema::ParentKindOf(node->TableName) : std::nullopt;
    if (!kind) {
        m_owner->setText(QStringLiteral("выберите в дереве изделие или сборочную единицу"));
        m_run->setEnabled(false);
        return;
    }
    m_kind = *kind;
    m_id = node->Id;
    m_owner->setText(Schema::RussianName(m_kind) + QStringLiteral(" ") + (node->Cipher + u' ' + node->Named).trimmed());
    // A node without a cipher gets the word "комплект" as its file name; the cipher otherwise
    // passes through FileSafeName before it becomes part of a path.
    m_path->setText(QDir::home().filePath(FileSafeName(node->Cipher.isEmpty() ? QStringLiteral("комплект") : node->Cipher)
                                          + QStringLiteral(".zip")));
}

// An empty answer means the dialog was cancelled, and the path typed before is kept.
void TFormDrawingSet::browse()
{
    const QString chosen = AskSaveName()(this, m_path->text());
    if (!chosen.isEmpty())
        m_path->setText(chosen);
}

// Returns true once the archive is written, even if some drawings were not found; those are shown
// by showResult. The checks at the top also cover a call made without the button, since m_id is 0
// until initialise() finds a suitable node.
bool TFormDrawingSet::Pack()
{
    const QString path = m_path->text().trimmed();
    if (m_id <= 0 || path.isEmpty()) {
        ShowFailure()(this, m_id <= 0 ? QStringLiteral("Нет узла для комплекта") : QStringLiteral("Укажите файл"));
        return false;
    }
    try {
        // `set` is declared outside the inner block so that the busy cursor and the connection are
        // released before the result is shown.
        TDrawingSet set;
        {
            TBusyCursor busy;
            TPooledConnection connection(cuDontUse);
            if (!connection)
                throw EODBCFatalError(QStringLiteral("Нет соединения с базой данных"));
            set = PackDrawingSet(*connection.get(), m_kind, m_id, path, {});
        }
        // PackDrawingSet reports a vanished owner by a flag, not by an exception; throwing here
        // sends it down the same path as the other failures.
        if (!set.OwnerFound)
            throw ETableFileError(QStringLiteral("Узла нет в базе данных: его удалили"));
        showResult(set, path);
    } catch (const ETableFileError &error) {
        ShowFailure()(this, error.message());
        return false;
    } catch (const EWalkError &error) {
        ShowFailure()(this, error.message());
        return false;
    } catch (const EODBCException &error) {
        ShowFailure()(this, error.message());
        return false;
    }
    return true;
}

// The missing rows decide the whole display: with none the text says that every file was found and
// the list is hidden; with 3 the text gives the number 3 and the list shows three rows.
void TFormDrawingSet::showResult(const TDrawingSet &set, const QString &path)
{
    const QList<TDrawingSetRow> missing = set.Missing();
    m_result->setText(QStringLiteral("Комплект записан в файл %1.\nФайлов чертежей: %2. %3")
                          .arg(QDir::toNativeSeparators(path))
                          .arg(set.FilesFound())
                          .arg(missing.isEmpty() ? QStringLiteral("Все названные файлы найдены.")
                                                 : QStringLiteral("Не найдено файлов: %1.").arg(missing.size())));
    m_result->show();
    // The window stays open after packing, so a second run must not add to the rows of the first.
    m_missing->clear();
    for (const TDrawingSetRow &row : missing)
        m_missing->addTopLevelItem(
            new QTreeWidgetItem(QStringList{row.Cipher, row.Named, QDir::toNativeSeparators(row.FileName)}));
    // The third column is left out because the header stretches its last section.
    for (int column = 0; column < 2; ++column)
        m_missing->resizeColumnToContents(column);
    m_missingTitle->setVisible(!missing.isEmpty());
    m_missing->setVisible(!missing.isEmpty());
}
