/*
 * Lists the parents a chosen part enters and offers ways to act on them. The walk searches with
 * the kind and id taken at its start, and the function it returns hands the result to show(),
 * which keeps it and fills the list line by line. The kept result then serves opening a parent in
 * the tree and naming the part for the replace and delete forms. When such a form reports success,
 * the search runs again.
 */
#include "tfwhereused.h"

#include "entrycount.h"
#include "reportchooserfactory_p.h"

#include "app/iconset.h"
#include "app/treeimages.h"
#include "app/windowregistry.h"

#include "model/izd.h"
#include "model/windowmessages.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

TFWhereUsed::TFWhereUsed(QWidget *parent) : TReportWindow(parent), m_childs(NewPartChooser()),
      m_list(NewResultList(WhereUsedColumnTitles(), {170, 120, 260, 90}, 3))
{
    StartAction()->setText(QStringLiteral("Найти"));
    StartAction()->setToolTip(QStringLiteral("Найти, где применяется"));
    m_childs->SetKind(TItemKind::Detailes);
    Body()->addWidget(m_childs);
    m_list->setToolTip(QStringLiteral("Двойной щелчок открывает узел в дереве"));
    Body()->addWidget(m_list, 1);
    Body()->addWidget(ProgressRow());
    LockDuringWalk({m_childs});
    // The part chosen, replaced or removed in every parent: the list is
    // read again once something was written.
    for (const QString &alias : {QStringLiteral("Заменить везде…"), QStringLiteral("Удалить везде…")}) {
        // The alias is both the caption and the name by which the form is opened, so changing the
        // text changes which form is asked for. The handler captures its own copy, as the loop
        // variable does not outlive the loop.
        auto *change = new QAction(alias, this);
        connect(change, &QAction::triggered, this, [this, alias] { changeEverywhere(alias); });
        AddTool(change);
        LockDuringWalk(change);
    }
    auto *showInTree = new QAction(QStringLiteral("Показать в дереве"), this);
    showInTree->setObjectName(QStringLiteral("ShowInTree"));
    showInTree->setToolTip(QStringLiteral("Открыть в дереве узел выбранной строки"));
    AddTool(showInTree);
    connect(showInTree, &QAction::triggered, this,
            [this] { OpenInTree(m_list->indexOfTopLevelItem(m_list->currentItem())); });
    // A result belongs to one part, so another choice empties the list and the kept result.
    m_childs->OnChanged = [this] { show({}); };
    connect(m_list, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { OpenInTree(m_list->indexOfTopLevelItem(item)); });
    resize(660, 440);
}

void TFWhereUsed::Initialise()
{
    m_childs->Read = [this](TItemKind kind, const QString &filter) {
        return Connection() ? ReadChoiceRows(*Connection(), kind, filter) : QList<TChoiceRow>();
    };
    m_childs->OnReadError = [this](const std::exception &error) { ShowError(error); };
    // Opened for a node of the tree: that part, found by its marking, at once.
    const TIzdNode *node = OpenedFor();
    if (const std::optional<TChoiceItem> part = node ? NodePart(*node) : std::nullopt) {
        m_childs->SetKind(part->Kind);
        // The filter gets the text that identifies the kind: the name for standard parts and
        // materials, the cipher for the rest.
        const bool byName = part->Kind == TItemKind::Standartes || part->Kind == TItemKind::Materiales;
        m_childs->Filter()->setText(byName ? node->Named : node->Cipher);
        // The filter is set before the reading, so the list is read with it. If the part's id is
        // not among the rows read, SelectId fails and no search is started.
        m_childs->Reload();
        if (m_childs->SelectId(part->Id))
            StartWalk();
        return;
    }
    m_childs->Reload();
    // A product enters nothing: no part is taken for it.
    if (node)
        m_childs->List()->setCurrentIndex(-1);
}

// With no part chosen the walk is empty and the present list stays. Otherwise the old result is
// cleared first, so it cannot be taken for the new part's while the search runs.
TReportWindow::TWalk TFWhereUsed::PrepareWalk()
{
    const int part = m_childs->CurrentId();
    if (part <= 0)
        return {};
    const TItemKind kind = m_childs->Kind();
    show({});
    return [this, kind, part](TODBCConnection &connection, const TWalkControl &control) -> TApply {
        // Held by a shared pointer, so that copies of the returned function share one result.
        auto result = std::make_shared<TWhereUsed>(FindWhereUsed(connection, kind, part, control));
        return [this, result] { show(*result); };
    };
}

void TFWhereUsed::show(const TWhereUsed &result)
{
    // Row n of the kept result stands at line n of the list; OpenInTree depends on that when it
    // turns a line into a path.
    m_result = result;
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    for (const TWhereUsedRow &row : result.Rows) {
        auto *item = new QTreeWidgetItem(WhereUsedRowTexts(row));
        item->setIcon(0, QIcon(Icons::TreeImage(TreeImages::StateImage(row.Kind))));
        item->setTextAlignment(3, Qt::AlignCenter);
        items.append(item);
    }
    m_list->addTopLevelItems(items);
}

void TFWhereUsed::changeEverywhere(const QString &alias)
{
    TIzdNode part;
    part.Id = m_childs->CurrentId();
    if (part.Id <= 0)
        return;
    part.TableName = Schema::TableName(m_childs->Kind());
    // The chooser supplies only id and kind here; cipher and name come from the last result, and
    // only if it is for this same part. Before a search they stay empty and the form gets table
    // and id alone.
    if (m_result.PartId == part.Id && m_result.PartKind == m_childs->Kind()) {
        part.Cipher = m_result.PartCipher;
        part.Named = m_result.PartNamed;
    }
    // Passed to the form by address, so this local has to live until the call returns.
    const TTreeNodeValue node{{}, part};
    if (OpenTavrelForm(alias, nullptr, &node, {}, this))
        StartWalk();
}

void TFWhereUsed::OpenInTree(int row)
{
    // Also turns away the -1 that stands for no current line.
    if (row < 0 || row >= m_result.Rows.size() || !MainWindow())
        return;
    // The event carries only a pointer to this local copy. That works because sendEvent returns
    // after the event has been handled; a posted event would find the path gone.
    const TPathList path = m_result.Rows.at(row).Path;
    TMessageEvent open(Msg::PathChanged, 0, PointerParam(&path));
    QCoreApplication::sendEvent(MainWindow(), &open);
}
