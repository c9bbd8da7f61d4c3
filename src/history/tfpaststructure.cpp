/*
 * Shows the composition of one item as a read-only tree, taken at a past moment, after a given
 * journal entry or from a stored version, and lets it be stored, compared or printed. Initialise
 * settles the owner and fills the version list; PrepareWalk copies the choice out of the widgets
 * and returns the reading step, whose result show() puts into m_structure and the tree. Printing
 * works from m_structure and reads no composition again. The combo box index less one is the index
 * into m_versions, so box and list have to be refilled together, as readVersions does.
 */
#include "tfpaststructure.h"

#include "documentrun.h"
#include "historyconstants.h"
#include "pastprint.h"

#include "app/shellservices.h"

#include "db/sessionconnection.h"

#include "app/iconset.h"
#include "app/windowregistry.h"
#include "app/treeimages.h"

#include "model/izd.h"
#include "model/treenodevalue.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QInputDialog>
#include <QMessageBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

TFPastStructure::TFPastStructure(QWidget *parent)
    : TReportWindow(parent), m_heading(new QLabel), m_moment(new QDateTimeEdit(QDateTime::currentDateTime())),
      m_source(new QComboBox), m_fix(new QAction(QStringLiteral("Зафиксировать версию…"), this)),
      m_tree(NewResultList({QStringLiteral("Обозначение"), QStringLiteral("Наименование"), QStringLiteral("Количество"),
                            QStringLiteral("Зона"), QStringLiteral("Позиция")},
                           {260, 220, 80, 60, 60}, 2))
{
    StartAction()->setText(QStringLiteral("Показать"));
    StartAction()->setToolTip(QStringLiteral("Восстановить структуру на выбранный момент"));
    m_heading->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // never squeezed by the list
    Body()->addWidget(m_heading);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("На момент")));
    m_moment->setCalendarPopup(true);
    m_moment->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // A new moment drops both the journal entry and the chosen version, so the next walk goes by
    // the time typed. Setting the index from code does not emit activated, so no walk starts until
    // the user asks for one.
    connect(m_moment, &QDateTimeEdit::dateTimeChanged, this, [this] {
        m_seq.reset();
        m_source->setCurrentIndex(0);
    });
    row->addWidget(m_moment);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("или")));
    // Entry 0 stands for the moment and stays in place; versions follow from entry 1, so entry 3
    // is m_versions.at(2).
    m_source->addItem(QStringLiteral("(на момент)"));
    m_source->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The activated signal comes only from a choice by the user, which lets FixVersion and the
    // moment's handler move the index without starting a walk.
    connect(m_source, &QComboBox::activated, this, [this] { StartWalk(); });
    row->addWidget(m_source);
    row->addStretch(1);
    m_fix->setToolTip(QStringLiteral("Сохранить состав, каким он есть сейчас, как версию под именем"));
    connect(m_fix, &QAction::triggered, this, [this] { FixVersion(); });
    AddTool(m_fix);
    LockDuringWalk(m_fix);
    auto *compare = new QAction(QStringLiteral("Сравнить с текущей"), this);
    compare->setToolTip(QStringLiteral("Показать, чем показанный состав отличается от состава сейчас"));
    connect(compare, &QAction::triggered, this, [this] { OpenComparison(); });
    AddTool(compare);
    LockDuringWalk(compare);
    auto *spec = new QAction(QStringLiteral("Спецификация…"), this);
    spec->setToolTip(QStringLiteral("Просмотр и печать спецификации показанного состава"));
    connect(spec, &QAction::triggered, this, [this] { PrintSpecification(); });
    auto *summary = new QAction(QStringLiteral("Сводная ведомость…"), this);
    summary->setToolTip(QStringLiteral("Просмотр и печать сводной ведомости показанного состава"));
    connect(summary, &QAction::triggered, this, [this] { PrintSummary(); });
    m_printActions = {spec, summary};
    for (QAction *action : m_printActions) {
        AddTool(action);
        LockDuringWalk(action);
    }
    Body()->addLayout(row);
    m_tree->setRootIsDecorated(true);
    Body()->addWidget(m_tree, 1);
    Body()->addWidget(ProgressRow());
    ProgressRow()->hide();
    // show() reads the combo box again to word the heading, so the choice must stay as it was when
    // PrepareWalk copied it.
    LockDuringWalk({m_moment, m_source});
    resize(760, 520);
}

// Takes the owner from the tree node the window was opened for. When the node is missing or its
// table is no parent kind, m_owner stays empty, the start and version actions are disabled and the
// other methods return early on it.
void TFPastStructure::Initialise()
{
    if (const TIzdNode *node = OpenedFor())
        if (const auto kind = Schema::ParentKindOf(node->TableName))
            m_owner = std::pair{*kind, node->Id};
    if (!m_owner) {
        m_heading->setText(QStringLiteral("Не выбрано изделие или сборочная единица."));
        StartAction()->setEnabled(false);
        m_fix->setEnabled(false);
        return;
    }
    // The versions are read before any walk, since show() and PrepareWalk look the chosen one up
    // in m_versions.
    readVersions();
    bool ok = false;
    const qint64 seq = StrParam(QStringLiteral("seq")).toLongLong(&ok);
    // The ok flag is needed because a missing or unreadable parameter also converts to 0, which
    // would otherwise pass as entry 0.
    if (ok && seq >= 0) {
        m_seq = seq;
        return StartWalk(); // the moment shown is set from the entry read
    }
}

// Everything the walk needs is copied from the members and widgets here, so the returned step
// works on its own copies and the connection it is given. An empty walk is returned when there is
// no owner.
TReportWindow::TWalk TFPastStructure::PrepareWalk()
{
    if (!m_owner)
        return {};
    const auto [kind, id] = *m_owner;
    const std::optional<qint64> seq = m_seq;
    const QDateTime moment = m_moment->dateTime();
    // Entry 0 gives -1, which means no version; the range check then leaves the optional empty.
    const int chosen = m_source->currentIndex() - 1;
    const std::optional<TFixedVersion> version =
        chosen >= 0 && chosen < m_versions.size() ? std::optional(m_versions.at(chosen)) : std::nullopt;
    // A chosen version wins over the journal entry, and the entry wins over the typed moment. With
    // no version and m_seq 120, the structure is read at 120; with neither, PastSeqAt turns the
    // moment into an entry number first.
    return [this, kind, id, seq, moment, version](TODBCConnection &connection, const TWalkControl &) -> TApply {
        std::shared_ptr<TPastStructure> structure;
        if (version)
            structure = std::make_shared<TPastStructure>(ReadFixedVersion(connection, *version));
        else
            structure = std::make_shared<TPastStructure>(
                ReadStructureAt(connection, kind, id, seq ? *seq : PastSeqAt(connection, moment)));
        // Widgets are touched only in this second step. The shared pointer keeps the structure
        // alive between the two steps and spares a copy whenever the closure itself is copied.
        return [this, structure] { show(*structure); };
    };
}

void TFPastStructure::show(const TPastStructure &structure)
{
    // Kept even when the owner was not found: the print methods test OwnerFound themselves, and
    // ShownText needs the item's label.
    m_structure = structure;
    m_tree->clear();
    if (m_seq && !structure.Time.isEmpty()) {
        // Without the blocker, setDateTime would emit dateTimeChanged, whose handler clears m_seq;
        // the next walk would then go by the time shown instead of the exact entry.
        const QSignalBlocker keep(m_moment); // still the entry's state, not the moment's
        m_moment->setDateTime(QDateTime::fromString(structure.Time, Qt::ISODateWithMs).toLocalTime());
    }
    // Item 0 is the owner, the root from which the links below are followed.
    const TPastItem &owner = structure.Items.front();
    QString heading = Schema::RussianName(owner.Kind) + u' ' + owner.Label();
    heading[0] = heading[0].toUpper();
    // The tree was cleared above, so an item that did not exist then leaves it empty under the
    // explaining heading.
    if (!structure.OwnerFound) {
        m_heading->setText(heading + QStringLiteral("\nВ это время не существовало: ещё не было создано или уже было удалено."));
        return;
    }
    const int chosen = m_source->currentIndex() - 1;
    if (chosen >= 0 && chosen < m_versions.size()) {
        const TFixedVersion &v = m_versions.at(chosen);
        m_heading->setText(heading + QStringLiteral("\nВерсия «%1», зафиксирована %2, %3 (только для просмотра).")
                                         .arg(v.Name,
                                              QDateTime::fromString(v.Time, Qt::ISODateWithMs)
                                                  .toLocalTime()
                                                  .toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                                              v.User));
    } else {
        m_heading->setText(heading + QStringLiteral("\nСостав, каким он был на этот момент (только для просмотра)."));
    }
    // Standard parts and materials go by name, so the name moves into the first column and the
    // second stays empty; other kinds show cipher and name.
    const auto texts = [](const TPastItem &item) {
        const bool byName = item.Kind == TItemKind::Standartes || item.Kind == TItemKind::Materiales;
        return QStringList{byName ? item.Named() : item.Cipher(), byName ? QString() : item.Named()};
    };
    auto *root = new QTreeWidgetItem(texts(owner));
    root->setIcon(0, QIcon(Icons::TreeImage(TreeImages::StateImage(owner.Kind))));
    // Held in a std::function because the lambda calls itself. Links holds one list per item,
    // under the same index as Items, so an item used in two places gets a node, with its whole
    // subtree, in each.
    std::function<void(QTreeWidgetItem *, int, int)> add = [&](QTreeWidgetItem *parent, int index, int depth) {
        for (const TPastLink &link : structure.Links[size_t(index)]) {
            const TPastItem &child = structure.Items[size_t(link.Child)];
            QStringList columns = texts(child);
            // A position of 0 or less shows as an empty cell, not as a number.
            columns << QString::number(link.Num) << link.Zone.trimmed()
                    << (link.Position > 0 ? QString::number(link.Position) : QString());
            auto *node = new QTreeWidgetItem(parent, columns);
            node->setIcon(0, QIcon(Icons::TreeImage(TreeImages::StateImage(child.Kind))));
            node->setTextAlignment(2, Qt::AlignCenter);
            // The node is added before the depth is tested, so at depth 64 the children still
            // appear but are not opened further.
            if (depth < 64) // a structure is never that deep; a cycle in the data stops here
                add(node, link.Child, depth + 1);
        }
    };
    add(root, 0, 0);
    m_tree->addTopLevelItem(root);
    m_tree->expandAll();
}

// Reads the text back from the widget, not from m_structure, so it gives what is really displayed.
QStringList TFPastStructure::NodeLines() const
{
    QStringList lines;
    std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *item, int depth) {
        QStringList columns;
        for (int c = 0; c < item->columnCount(); ++c)
            columns.append(item->text(c));
        // Only trailing empty cells go; an empty one in the middle keeps its place. A bolt one
        // level down, with quantity 4 and no zone or position, gives two spaces and then
        // "Болт||4".
        while (!columns.isEmpty() && columns.last().isEmpty())
            columns.removeLast();
        lines.append(QString(depth * 2, u' ') + columns.join(u'|'));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        walk(m_tree->topLevelItem(i), 0);
    return lines;
}

// Returns a reference to one static function, so assigning to it changes the question for every
// window of this class.
std::function<QString(QWidget *)> &TFPastStructure::AskVersionName()
{
    static std::function<QString(QWidget *)> ask = [](QWidget *parent) {
        return QInputDialog::getText(parent, QStringLiteral("Зафиксировать версию"),
                                     QStringLiteral("Имя версии (например, номер извещения):"));
    };
    return ask;
}

// Refills m_versions and the combo box in the same order, which keeps the index rule true. The
// list is emptied first, so a failed read shows its error and leaves only the entry for the
// moment.
void TFPastStructure::readVersions()
{
    m_versions = {};
    if (Connection() && m_owner) {
        try {
            m_versions = ReadFixedVersions(*Connection(), m_owner->first, m_owner->second);
        } catch (const std::exception &error) {
            ShowError(error);
        }
    }
    const QSignalBlocker keep(m_source);
    // Removing at index 1 until one entry is left spares entry 0, since the following entries move
    // up each time.
    while (m_source->count() > 1)
        m_source->removeItem(1);
    for (const TFixedVersion &v : m_versions)
        m_source->addItem(QStringLiteral("Версия «%1» от %2")
                              .arg(v.Name, QDateTime::fromString(v.Time, Qt::ISODateWithMs)
                                               .toLocalTime()
                                               .toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
}

// Stores the version, reads the list again, selects the new entry and shows it. It refuses while a
// walk runs, because it would change the list and the choice the walk started from.
bool TFPastStructure::FixVersion()
{
    if (!m_owner || !Connection() || Walking())
        return false;
    const QString name = AskVersionName()(this);
    // Cancelling gives an empty name, and a name of blanks alone is treated the same: nothing is
    // stored and no message appears.
    if (name.trimmed().isEmpty())
        return false;
    try {
        const TFixedVersion stored = StoreFixedVersion(*Connection(), m_owner->first, m_owner->second, name);
        readVersions();
        // The new version is found by its Id, since names need not differ and the index comes from
        // the list just read. If that read failed, the list is empty and the choice stays where it
        // was.
        for (qsizetype i = 0; i < m_versions.size(); ++i)
            if (m_versions.at(i).Id == stored.Id)
                m_source->setCurrentIndex(int(i) + 1);
        StartWalk();
        return true;
    } catch (const std::exception &error) {
        ShowError(error);
        return false;
    }
}

void TFPastStructure::OpenComparison()
{
    if (!m_owner || m_structure.Items.empty())
        return;
    TFormParams params;
    const int chosen = m_source->currentIndex() - 1;
    // A version is named only when the structure shown has a negative Seq and an entry is chosen;
    // otherwise the entry number goes along, for example seq = 120.
    if (m_structure.Seq < 0 && chosen >= 0 && chosen < m_versions.size())
        params.append(NamedParam(QStringLiteral("version"), m_versions.at(chosen).Id));
    else
        params.append(NamedParam(QStringLiteral("seq"), QString::number(m_structure.Seq)));
    // The node is rebuilt from m_owner, so the other window receives the item as table name and
    // id, the form Initialise reads here.
    TIzdNode node;
    node.TableName = Schema::TableName(m_owner->first);
    node.Id = m_owner->second;
    const TTreeNodeValue nodeValue{{}, node};
    OpenTavrelForm(kCompareAlias, &params, &nodeValue, {}, this);
}

QString TFPastStructure::ShownText() const
{
    if (m_structure.Items.empty())
        return QString();
    QString text = m_structure.Items.front().Label();
    const int chosen = m_source->currentIndex() - 1;
    // Uses the same test as OpenComparison, so the title and the comparison agree on whether a
    // version is shown.
    if (m_structure.Seq < 0 && chosen >= 0 && chosen < m_versions.size())
        return text + QStringLiteral(", версия «%1»").arg(m_versions.at(chosen).Name);
    return text + QStringLiteral(", на ") + m_moment->dateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

bool TFPastStructure::PrintSpecification()
{
    if (Walking() || m_structure.Items.empty() || !m_structure.OwnerFound)
        return false;
    // The preview is a replaceable function; an empty one means that specification printing is not
    // available.
    const TSpecificationPreview &preview = SpecificationPreview();
    if (!preview) {
        ShowError(std::runtime_error("Печать спецификации недоступна."));
        return false;
    }
    // The closure holds its own copy, so a later walk that replaces m_structure cannot change a
    // specification still to be assembled.
    const TPastStructure structure = m_structure;
    try {
        preview(QStringLiteral("Спецификация ") + ShownText(),
                [structure](TSpecification &spec) { AssemblePastSpecification(structure, spec); }, this);
        return true;
    } catch (const std::exception &error) {
        ShowError(error);
        return false;
    }
}

bool TFPastStructure::PrintSummary()
{
    if (Walking() || m_structure.Items.empty() || !m_structure.OwnerFound)
        return false;
    const QString path = SummaryTemplatePath();
    if (path.isEmpty()) {
        ShowError(std::runtime_error(SummaryTemplateMissingText().toStdString()));
        return false;
    }
    try {
        // The print data is built before the document is set up, so an error in building it is
        // reported before anything runs; the closure below only hands out copies of it.
        const TSummaryPrint print = PastSummaryPrint(m_structure, ShownText());
        TDoc doc;
        SetupSummaryDoc(doc, path, SessionConnectionString(), [print] { return print; });
        doc.setTitle(ShownText());
        const TDocResult result = HistoryDocumentRun()(doc);
        // A failed run without a message is not reported and just returns false; only one that
        // brings a text is shown as an error.
        if (!result && !result.message.isEmpty()) {
            ShowError(std::runtime_error(result.message.toStdString()));
            return false;
        }
        return bool(result);
    } catch (const std::exception &error) {
        ShowError(error);
        return false;
    }
}
