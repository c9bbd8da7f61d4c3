/*
 * Shows the summary statement of a chosen owner, prints it and leads from a row to its item in the
 * tree. A walk builds the statement away from the widgets, and the function it returns passes it
 * to show(), which replaces the kept statement and the visible list together. Printing and the
 * tree command read the kept statement, so both work on what the list shows. A change of owner or
 * the start of a new walk empties it first.
 */
#include "tfsearchdse.h"

#include "reportchooserfactory_p.h"
#include "summaryprint.h"

#include "docgen/doc.h"

#include "db/sessionconnection.h"

#include "app/iconset.h"
#include "app/windowregistry.h"
#include "model/schemanames.h"

#include <QAction>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

TFSearchDSE::TFSearchDSE(QWidget *parent)
    : TReportWindow(parent), m_parents(NewOwnerChooser()),
      // The name gets room beyond its 120 pixels: the names of parts are long.
      m_list(NewResultList(SummaryColumnTitles(), {120, 240, 70, 90}, 2)),
      m_print(new QAction(QStringLiteral("Печать списка"), this))
{
    StartAction()->setText(StartText());
    StartAction()->setToolTip(StartText());
    m_print->setObjectName(QStringLiteral("DoPrintList"));
    m_print->setEnabled(false);
    AddTool(m_print);
    connect(m_print, &QAction::triggered, this, [this] {
        // The conditions are checked again at the trigger because Print is a public member and
        // stays empty when the template was not found.
        if (m_printable && Print && !Walking() && !m_statement.Rows.isEmpty())
            Print();
    });
    // The row's item at its places in the main window's tree.
    auto *showInTree = new QAction(QStringLiteral("Показать в дереве"), this);
    showInTree->setObjectName(QStringLiteral("ShowInTree"));
    AddTool(showInTree);
    connect(showInTree, &QAction::triggered, this, [this] {
        // Line n of the list is row n of the statement, since show() adds one line per row in the
        // same order; sorting the list by itself would break this. With no current line the index
        // is -1 and nothing happens.
        const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
        if (row < 0 || row >= m_statement.Rows.size())
            return;
        const TSummaryRow &shown = m_statement.Rows.at(row);
        TIzd item;
        item.TableName = Schema::TableName(shown.Kind);
        item.Id = shown.Id;
        item.Cipher = shown.Cipher;
        item.Named = shown.Named;
        ShowItemInTree(item);
    });
    // Activating a line runs the same action, which goes by the current line.
    connect(m_list, &QTreeWidget::itemActivated, showInTree, &QAction::trigger);
    Body()->addWidget(m_parents);
    Body()->addWidget(m_list, 1);
    Body()->addWidget(ProgressRow());
    LockDuringWalk({m_parents});
    LockDuringWalk(m_print);
    m_parents->OnChanged = [this] { ownerChanged(); };
    resize(640, 480);
}

QString TFSearchDSE::StartText()
{
    return QStringLiteral("Составить ведомость");
}

void TFSearchDSE::Initialise()
{
    preparePrinting();
    m_parents->Read = [this](TItemKind kind, const QString &filter) {
        return Connection() ? ReadChoiceRows(*Connection(), kind, filter) : QList<TChoiceRow>();
    };
    m_parents->OnReadError = [this](const std::exception &error) { ShowError(error); };
    // Opened for a tree node: its product or assembly unit.
    if (const std::optional<TChoiceItem> owner = OpenedFor() ? NodeOwner(*OpenedFor()) : std::nullopt) {
        m_parents->SetKind(owner->Kind);
        m_parents->SetPreferred(owner->Kind, owner->Id);
    }
    m_parents->Reload();
}

// Without a template the error is shown, m_doc stays null and Print stays empty; m_printable then
// keeps the print command disabled for as long as the window lives.
void TFSearchDSE::preparePrinting()
{
    const QString path = SummaryTemplatePath();
    m_printable = !path.isEmpty();
    if (!m_printable) {
        ShowError(std::runtime_error(SummaryTemplateMissingText().toStdString()));
        return;
    }
    m_doc = new TDoc(this);
    // The callback reads the members when the document asks, not now, so one set-up serves every
    // later statement.
    SetupSummaryDoc(*m_doc, path, SessionConnectionString(), [this] {
        TSummaryPrint print;
        print.OwnerKind = m_statement.OwnerKind;
        print.OwnerText = m_parents->CurrentText();
        print.Rows = m_statement.Rows;
        return print;
    });
    // The title is set at each print, because the owner may have changed since the set-up.
    Print = [this] {
        // The print job is named after the item the statement is made for.
        m_doc->setTitle(m_parents->CurrentText().trimmed());
        m_doc->Execute();
    };
}

// The rows shown belong to the previous owner, so they are dropped; that also disables printing.
void TFSearchDSE::ownerChanged()
{
    setWindowTitle(Alias() + u' ' + m_parents->CurrentText());
    show({});
}

TReportWindow::TWalk TFSearchDSE::PrepareWalk()
{
    const int owner = m_parents->CurrentId();
    if (owner <= 0)
        return {};
    const TItemKind kind = m_parents->Kind();
    // Cleared only once an owner is certain. A walk that ends without a result then leaves an
    // empty list instead of old rows.
    show({});
    return [this, kind, owner](TODBCConnection &connection, const TWalkControl &control) -> TApply {
        // The shared pointer lets the returned function be copied without copying the rows.
        auto statement = std::make_shared<TSummaryStatement>(BuildSummaryStatement(connection, kind, owner, control));
        return [this, statement] { show(*statement); };
    };
}

void TFSearchDSE::WalkEnded()
{
    m_print->setEnabled(false); // until a statement is shown
}

void TFSearchDSE::show(const TSummaryStatement &statement)
{
    // The copy kept here is what printing and the tree command use, so it must change together
    // with the list.
    m_statement = statement;
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(statement.Rows.size());
    for (const TSummaryRow &row : statement.Rows) {
        auto *item = new QTreeWidgetItem(SummaryRowTexts(row));
        item->setIcon(0, QIcon(Icons::TreeImage(row.Icon())));
        item->setTextAlignment(2, Qt::AlignCenter);
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    // Needs a template, at least one row and no walk running. Walking() must already be false when
    // a result is shown, or the command would stay disabled.
    m_print->setEnabled(m_printable && !statement.Rows.isEmpty() && !Walking());
}
