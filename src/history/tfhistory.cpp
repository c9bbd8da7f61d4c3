/*
 * Lists the recorded changes of one item and narrows them by period and user. Initialise finds the
 * item, the walk from PrepareWalk reads its whole history, and show stores that in m_history and
 * resets the filter controls. From then on applyFilter works in memory: it derives m_shown from
 * m_history and rebuilds the list without going back to the database. List rows and m_shown share
 * the same order, which OpenStructureAt uses to turn a row into a journal entry.
 */
#include "tfhistory.h"

#include "csvfile.h"
#include "historyconstants.h"

#include "app/windowregistry.h"

#include "model/izd.h"
#include "model/treenodevalue.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// First entry of the user box. applyFilter recognises it by its index 0, not by its text.
const QString kEveryUser = QStringLiteral("Все пользователи");

} // namespace

TFHistory::TFHistory(QWidget *parent)
    : TReportWindow(parent), m_heading(new QLabel), m_from(new QDateEdit), m_to(new QDateEdit), m_user(new QComboBox),
      m_list(NewResultList(HistoryColumnTitles(), {150, 90, 80, 330, 130, 130, 120}, -1)),
      m_structure(new QAction(QStringLiteral("Структура на момент…"), this))
{
    StartAction()->setText(QStringLiteral("Обновить"));
    StartAction()->setToolTip(QStringLiteral("Прочитать историю заново"));
    auto *save = new QAction(QStringLiteral("Сохранить в CSV…"), this);
    connect(save, &QAction::triggered, this, [this] {
        const QString path = AskCsvFilePath()(this, QStringLiteral("Сохранить историю"),
                                              QStringLiteral("История %1.csv").arg(m_history.Label));
        if (!path.isEmpty())
            SaveCsv(path);
    });
    AddTool(save);
    LockDuringWalk(save);
    m_structure->setToolTip(QStringLiteral("Состав изделия или сборочной единицы на время выбранной строки"));
    // Disabled until show knows the kind of the item and whether there is a journal.
    m_structure->setEnabled(false);
    connect(m_structure, &QAction::triggered, this, [this] { OpenStructureAt(); });
    AddTool(m_structure);

    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_heading->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // never squeezed by the list
    Body()->addWidget(m_heading);
    auto *filter = new QHBoxLayout;
    for (QDateEdit *date : {m_from, m_to}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        date->setDate(QDate::currentDate());
        // Connected after the first setDate, so setting up the control does not run the filter;
        // the user box below follows the same order with its first entry.
        connect(date, &QDateEdit::dateChanged, this, [this] { applyFilter(); });
    }
    m_user->addItem(kEveryUser);
    m_user->setMinimumContentsLength(16);
    connect(m_user, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
    filter->addWidget(new QLabel(QStringLiteral("Период с")));
    filter->addWidget(m_from);
    filter->addWidget(new QLabel(QStringLiteral("по")));
    filter->addWidget(m_to);
    filter->addSpacing(12);
    filter->addWidget(new QLabel(QStringLiteral("Пользователь")));
    filter->addWidget(m_user);
    filter->addStretch(1);
    Body()->addLayout(filter);
    Body()->addWidget(m_list, 1);
    // The history is read in one go: no count of nodes to show.
    Body()->addWidget(ProgressRow());
    ProgressRow()->hide();
    LockDuringWalk({m_from, m_to, m_user});
    // The index of the activated row is passed on explicitly, so the action does not depend on
    // which row is current.
    connect(m_list, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { OpenStructureAt(m_list->indexOfTopLevelItem(item)); });
    resize(980, 480);
}

// A node takes precedence: the window parameters are read only when the window was not opened for
// one. An unknown table name or an id that is not positive leaves m_item empty, and then no walk
// is started.
void TFHistory::Initialise()
{
    if (const TIzdNode *node = OpenedFor()) {
        if (const auto kind = Schema::KindFromTableName(node->TableName); kind && node->Id > 0)
            m_item = std::pair{*kind, node->Id};
    } else if (const auto kind = Schema::KindFromTableName(StrParam(QStringLiteral("TableName")));
               kind && IntParam(QStringLiteral("id_item")) > 0) {
        m_item = std::pair{*kind, IntParam(QStringLiteral("id_item"))};
    }
    if (!m_item) {
        m_heading->setText(QStringLiteral("Не выбрана ДСЕ: откройте историю из дерева, карточки или перечня."));
        StartAction()->setEnabled(false);
        return;
    }
    StartWalk();
}

TReportWindow::TWalk TFHistory::PrepareWalk()
{
    if (!m_item)
        return {};
    const auto [kind, id] = *m_item;
    return [this, kind, id](TODBCConnection &connection, const TWalkControl &) -> TApply {
        // Shared with the apply step, which outlives this function and hands the history to show.
        auto history = std::make_shared<TItemHistory>(ReadItemHistory(connection, kind, id));
        return [this, history] { show(*history); };
    };
}

void TFHistory::show(const TItemHistory &history)
{
    m_history = history;
    QString heading = Schema::RussianName(history.Kind) + u' ' + history.Label;
    // The space added above guarantees at least one character, so index 0 exists even if both
    // texts are empty.
    heading[0] = heading[0].toUpper();
    // A missing journal is reported before an empty history, since without a journal the lack of
    // rows does not mean that nothing changed.
    if (!history.JournalPresent)
        heading += QStringLiteral("\nЖурнал изменений в этой базе данных не ведётся: его добавляет "
                                  "tavrel-initdb --upgrade.");
    else if (history.Rows.isEmpty())
        heading += QStringLiteral("\nС начала журнала изменений эта ДСЕ не менялась.");
    m_heading->setText(heading);
    m_structure->setEnabled(Schema::IsParentKind(history.Kind) && history.JournalPresent);
    // The whole period of the history, every user.
    const QSignalBlocker blockFrom(m_from), blockTo(m_to), blockUser(m_user);
    // Finds the earliest day among the rows, starting from today, so an empty history gives today
    // alone. Times are converted to local time before the date is taken: an entry at 22:30 UTC
    // belongs to the next day at UTC+3.
    QDate first = QDate::currentDate();
    for (const THistoryRow &row : history.Rows)
        first = std::min(first, QDateTime::fromString(row.Time, Qt::ISODateWithMs).toLocalTime().date());
    m_from->setDate(first);
    m_to->setDate(QDate::currentDate());
    // The user list is rebuilt from the new history, so a refresh drops the chosen user and goes
    // back to all of them.
    m_user->clear();
    m_user->addItem(kEveryUser);
    m_user->addItems(history.Users());
    // Called by hand because the signals of the three controls are still blocked here; unblocked,
    // each change above would have filtered with half-set values.
    applyFilter();
}

void TFHistory::applyFilter()
{
    THistoryFilter filter;
    filter.From = m_from->date();
    filter.To = m_to->date();
    if (m_user->currentIndex() > 0)
        filter.User = m_user->currentText();
    // m_shown and the list must be replaced together, since a row number in the list is used as an
    // index into m_shown.
    m_shown = FilterHistory(m_history.Rows, filter);
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    for (const THistoryRow &row : m_shown)
        items.append(new QTreeWidgetItem(HistoryRowTexts(row)));
    m_list->addTopLevelItems(items);
}

// Saves m_shown, so the file holds only the lines that pass the current filter.
bool TFHistory::SaveCsv(const QString &path)
{
    return SaveCsvFile(this, path, HistoryCsv(m_shown));
}

// Does nothing for items that cannot have children. A negative row stands for the current line.
void TFHistory::OpenStructureAt(int row)
{
    if (!m_item || !Schema::IsParentKind(m_item->first))
        return;
    if (row < 0)
        row = m_list->indexOfTopLevelItem(m_list->currentItem());
    TFormParams params;
    // With no current line, or a row outside m_shown, seq is left out and the window opens for the
    // item alone.
    if (row >= 0 && row < m_shown.size())
        params.append(NamedParam(QStringLiteral("seq"), QString::number(m_shown.at(row).Seq)));
    TIzdNode node;
    node.TableName = Schema::TableName(m_item->first);
    node.Id = m_item->second;
    const TTreeNodeValue nodeValue{{}, node};
    OpenTavrelForm(kPastStructureAlias, &params, &nodeValue, {}, this);
}
