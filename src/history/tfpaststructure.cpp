#include "tfpaststructure.h"

#include "app/iconset.h"
#include "app/treeimages.h"

#include "model/izd.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

TFPastStructure::TFPastStructure(QWidget *parent)
    : TReportWindow(parent), m_heading(new QLabel), m_moment(new QDateTimeEdit(QDateTime::currentDateTime())),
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
    connect(m_moment, &QDateTimeEdit::dateTimeChanged, this, [this] { m_seq.reset(); });
    row->addWidget(m_moment);
    row->addStretch(1);
    Body()->addLayout(row);
    m_tree->setRootIsDecorated(true);
    Body()->addWidget(m_tree, 1);
    Body()->addWidget(ProgressRow());
    ProgressRow()->hide();
    LockDuringWalk({m_moment});
    resize(760, 520);
}

void TFPastStructure::Initialise()
{
    if (const TIzdNode *node = OpenedFor())
        if (const auto kind = Schema::KindFromTableName(node->TableName); kind && Schema::IsParentKind(*kind))
            m_owner = std::pair{*kind, node->Id};
    if (!m_owner) {
        m_heading->setText(QStringLiteral("Не выбрано изделие или сборочная единица."));
        StartAction()->setEnabled(false);
        return;
    }
    bool ok = false;
    const qint64 seq = StrParam(QStringLiteral("seq")).toLongLong(&ok);
    if (ok && seq >= 0) {
        m_seq = seq;
        return StartWalk(); // the moment shown is set from the entry read
    }
}

TReportWindow::TWalk TFPastStructure::PrepareWalk()
{
    if (!m_owner)
        return {};
    const auto [kind, id] = *m_owner;
    const std::optional<qint64> seq = m_seq;
    const QDateTime moment = m_moment->dateTime();
    return [this, kind, id, seq, moment](TODBCConnection &connection, const TWalkControl &) -> TApply {
        const qint64 at = seq ? *seq : PastSeqAt(connection, moment);
        auto structure = std::make_shared<TPastStructure>(ReadStructureAt(connection, kind, id, at));
        return [this, structure] { show(*structure); };
    };
}

void TFPastStructure::show(const TPastStructure &structure)
{
    m_structure = structure;
    m_tree->clear();
    if (m_seq && !structure.Time.isEmpty()) {
        const QSignalBlocker keep(m_moment); // still the entry's state, not the moment's
        m_moment->setDateTime(QDateTime::fromString(structure.Time, Qt::ISODateWithMs).toLocalTime());
    }
    const TPastItem &owner = structure.Items.front();
    QString heading = Schema::RussianName(owner.Kind) + u' ' + owner.Label();
    heading[0] = heading[0].toUpper();
    if (!structure.OwnerFound) {
        m_heading->setText(heading + QStringLiteral("\nВ это время не существовало: ещё не было создано или уже было удалено."));
        return;
    }
    m_heading->setText(heading + QStringLiteral("\nСостав, каким он был на этот момент (только для просмотра)."));
    const auto texts = [](const TPastItem &item) {
        const bool byName = item.Kind == TItemKind::Standartes || item.Kind == TItemKind::Materiales;
        return QStringList{byName ? item.Named() : item.Cipher(), byName ? QString() : item.Named()};
    };
    auto *root = new QTreeWidgetItem(texts(owner));
    root->setIcon(0, QIcon(Icons::TreeImage(TreeImages::StateImage(owner.Kind))));
    std::function<void(QTreeWidgetItem *, int, int)> add = [&](QTreeWidgetItem *parent, int index, int depth) {
        for (const TPastLink &link : structure.Links[size_t(index)]) {
            const TPastItem &child = structure.Items[size_t(link.Child)];
            QStringList columns = texts(child);
            columns << QString::number(link.Num) << link.Zone.trimmed()
                    << (link.Position > 0 ? QString::number(link.Position) : QString());
            auto *node = new QTreeWidgetItem(parent, columns);
            node->setIcon(0, QIcon(Icons::TreeImage(TreeImages::StateImage(child.Kind))));
            node->setTextAlignment(2, Qt::AlignCenter);
            if (depth < 64) // a structure is never that deep; a cycle in the data stops here
                add(node, link.Child, depth + 1);
        }
    };
    add(root, 0, 0);
    m_tree->addTopLevelItem(root);
    m_tree->expandAll();
}

QStringList TFPastStructure::NodeLines() const
{
    QStringList lines;
    std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *item, int depth) {
        QStringList columns;
        for (int c = 0; c < item->columnCount(); ++c)
            columns.append(item->text(c));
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
