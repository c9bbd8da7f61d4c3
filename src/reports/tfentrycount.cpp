/*
 * Counts how many pieces of a chosen part enter a chosen owner and shows the number in a read-only
 * box. Two choosers supply owner and part, preset from the tree node the window was opened for.
 * The walk gets the choice as plain values, counts over the connection handed to it, and returns a
 * function that writes the result into the box.
 */
#include "tfentrycount.h"

#include "entrycount.h"
#include "reportchooserfactory_p.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFEntryCount::TFEntryCount(QWidget *parent)
    : TReportWindow(parent), m_parents(NewOwnerChooser()), m_childs(NewPartChooser()), m_count(new QLineEdit)
{
    m_childs->SetKind(TItemKind::Detailes);
    Body()->addWidget(m_parents);
    Body()->addWidget(m_childs);
    auto *result = new QHBoxLayout;
    result->addWidget(new QLabel(QStringLiteral("Найдено")));
    m_count->setObjectName(QStringLiteral("ceCount"));
    m_count->setReadOnly(true);
    m_count->setAlignment(Qt::AlignRight);
    result->addWidget(m_count, 1);
    Body()->addLayout(result);
    Body()->addWidget(ProgressRow());
    Body()->addStretch(1);
    LockDuringWalk({m_parents, m_childs});
    resize(560, 300);
}

void TFEntryCount::Initialise()
{
    // Opened for a tree node: a product or assembly unit is the owner; a
    // part is the part, and what holds it the owner.
    if (const TIzdNode *node = OpenedFor()) {
        const std::optional<TChoiceItem> part = NodePart(*node);
        const std::optional<TChoiceItem> owner = NodeOwner(*node);
        if (owner) {
            m_parents->SetKind(owner->Kind);
            m_parents->SetPreferred(owner->Kind, owner->Id);
        }
        // One node can be both part and owner, as an assembly unit may be. It is then taken as the
        // owner only, so the window does not start out counting an item in itself.
        if (part && !(owner && owner->Kind == part->Kind && owner->Id == part->Id)) {
            m_childs->SetKind(part->Kind);
            m_childs->SetPreferred(part->Kind, part->Id);
        }
    }
    for (TItemChooser *chooser : {m_parents, m_childs}) {
        // The callbacks are set before Reload, so that the first reading can use them. Without a
        // connection the list is simply empty.
        chooser->Read = [this](TItemKind kind, const QString &filter) {
            return Connection() ? ReadChoiceRows(*Connection(), kind, filter) : QList<TChoiceRow>();
        };
        chooser->OnReadError = [this](const std::exception &error) { ShowError(error); };
        chooser->Reload();
    }
}

TReportWindow::TWalk TFEntryCount::PrepareWalk()
{
    const int owner = m_parents->CurrentId();
    const int part = m_childs->CurrentId();
    // An id of 0 or less means nothing is chosen on that side; the empty walk returned says there
    // is nothing to count.
    if (owner <= 0 || part <= 0)
        return {};
    const TItemKind ownerKind = m_parents->Kind();
    const TItemKind partKind = m_childs->Kind();
    // Kinds and ids are captured by value, so the count keeps to the choice made at the start and
    // reads no widget.
    return [this, ownerKind, owner, partKind, part](TODBCConnection &connection, const TWalkControl &control) -> TApply {
        const TEntryCount count = CountEntries(connection, ownerKind, owner, partKind, part, control);
        // The widget is touched only in this returned function, not during the count.
        return [this, count] { m_count->setText(QString::number(count.Total)); };
    };
}
