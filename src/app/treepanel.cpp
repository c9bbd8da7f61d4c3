/*
 * Surrounds the structure tree with tool bars, a search box and a progress row, and runs three
 * long jobs over the structure: searching, expanding everything, and finding the units that hold
 * purchased items. The jobs share one progress row and one stop action, m_stopLongWork, so
 * starting one stops the one before. Each job reports through callbacks that end in endLongWork
 * and then update the tree. m_searchStale and m_shopingStale decide whether finished counts are
 * used again or the structure is read anew.
 */
#include "treepanel.h"

#include "expandall.h"
#include "structuremodel.h"
#include "structuresearch.h"
#include "structuretree.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Table names as they stand in TIzd::TableName; the kind filter and the purchased-items search
// compare against them.
const QString kShoping = QStringLiteral("Shoping");
const QString kUnit = QStringLiteral("CE");

} // namespace

// The tree is created without a parent and passes to the panel when the layout takes it. Both
// searches and the expander are given the same reader.
TTreePanel::TTreePanel(TStructureModel *model, TStructureReader *reader, QWidget *parent)
    : QWidget(parent), m_model(model), m_reader(reader), m_tree(new TStructureTree(model)),
      m_search(std::make_unique<TStructureSearch>(reader)), m_expandAll(std::make_unique<TExpandAll>(model, reader)),
      m_shoping(std::make_unique<TStructureSearch>(reader))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_toolBar = new QToolBar(QStringLiteral("Дерево"));
    m_toolBar->setObjectName(QStringLiteral("TreeBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->setIconSize(QSize(16, 16));
    layout->addWidget(m_toolBar);
    // The kind filter on a row of its own: the tree is narrow.
    m_filterBar = new QToolBar(QStringLiteral("Отбор"));
    m_filterBar->setObjectName(QStringLiteral("FilterBar"));
    m_filterBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_filterBar->addWidget(new QLabel(QStringLiteral(" Показать: ")));
    layout->addWidget(m_filterBar);

    // The box on its own row, whole; the buttons and the count below it.
    m_searchBar = new QWidget;
    auto *searchRows = new QVBoxLayout(m_searchBar);
    searchRows->setContentsMargins(2, 0, 2, 0);
    searchRows->setSpacing(2);
    auto *boxRow = new QHBoxLayout;
    auto *search = new QHBoxLayout;
    searchRows->addLayout(boxRow);
    searchRows->addLayout(search);
    m_searchBox = new QLineEdit;
    m_searchBox->setPlaceholderText(QStringLiteral("Шифр или наименование"));
    m_searchBox->setClearButtonEnabled(true);
    auto *next = new QToolButton;
    next->setText(QStringLiteral("Найти далее"));
    next->setToolTip(QStringLiteral("Следующее место в дереве (F3)"));
    auto *previous = new QToolButton;
    previous->setText(QStringLiteral("Найти ранее"));
    previous->setToolTip(QStringLiteral("Предыдущее место в дереве (Shift+F3)"));
    m_searchCount = new QLabel;
    m_searchCount->setMinimumWidth(80);
    auto *close = new QToolButton;
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Закрыть поиск (Esc)"));
    boxRow->addWidget(m_searchBox, 1);
    boxRow->addWidget(close);
    search->addWidget(next);
    search->addWidget(previous);
    search->addWidget(m_searchCount, 1);
    m_searchBar->hide();
    layout->addWidget(m_searchBar);
    connect(m_searchBox, &QLineEdit::returnPressed, this, [this] { FindNext(true); });
    connect(next, &QToolButton::clicked, this, [this] { FindNext(true); });
    connect(previous, &QToolButton::clicked, this, [this] { FindNext(false); });
    // Hiding the bar keeps its text and the search result, so F3 goes on from the tree afterwards.
    connect(close, &QToolButton::clicked, this, [this] {
        m_searchBar->hide();
        m_tree->setFocus();
    });
    // The count belongs to the text it was found for, so any change of the text removes it,
    // including the one ShowPlaces makes.
    connect(m_searchBox, &QLineEdit::textChanged, this, [this] { m_searchCount->clear(); });
    // Bound to the search bar, so Escape closes the search only while the focus is inside it. The
    // F3 shortcuts below are bound to the whole panel and work from the tree too.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_searchBar, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, close, &QToolButton::click);
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f3, &QShortcut::activated, this, [this] { FindNext(true); });
    auto *shiftF3 =
        new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(shiftF3, &QShortcut::activated, this, [this] { FindNext(false); });

    layout->addWidget(m_tree, 1);

    m_longWork = new QWidget;
    auto *work = new QHBoxLayout(m_longWork);
    work->setContentsMargins(2, 0, 2, 2);
    m_longWorkText = new QLabel;
    m_progress = new QProgressBar;
    m_progress->setTextVisible(false);
    m_stop = new QToolButton;
    m_stop->setText(QStringLiteral("Стоп"));
    work->addWidget(m_longWorkText);
    work->addWidget(m_progress, 1);
    work->addWidget(m_stop);
    m_longWork->hide();
    layout->addWidget(m_longWork);
    connect(m_stop, &QToolButton::clicked, this, &TTreePanel::Stop);

    // New rows follow the kind filter.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &above, int first, int last) { applyKindFilter(above, first, last); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { StructureChanged(); });

    // ShowError is looked up when an error arrives, so it may be set after the panel has been
    // built.
    const auto error = [this](const QString &text) {
        if (ShowError)
            ShowError(text);
    };
    m_search->OnError() = error;
    m_shoping->OnError() = error;
    m_expandAll->OnError() = error;
}

// Defined here because unique_ptr needs the complete types of the searches and the expander to
// delete them.
TTreePanel::~TTreePanel() = default;

// A snapshot in row order; the search numbers its places in this order, so it matches what the
// tree shows from top to bottom.
QList<TIzdNode> TTreePanel::products() const
{
    QList<TIzdNode> out;
    for (int row = 0; row < m_model->rowCount(); ++row)
        out.append(m_model->Item(m_model->index(row, 0)));
    return out;
}

void TTreePanel::OpenInView(const TPathList &path, std::function<void(const QModelIndex &lowest, bool whole)> done)
{
    // Counted while under way; the count drops when the opening ends or is
    // given up (its levels went before they were read).
    std::shared_ptr<int> openings = m_openings;
    ++*openings;
    // A shared_ptr runs its deleter even for a null pointer, once the last copy is gone. The
    // callback holds a copy, so the count drops whether the callback is called or merely
    // discarded. The deleter holds the counter itself and not the panel, so it also works after
    // the panel is destroyed.
    auto guard = std::shared_ptr<void>(nullptr, [openings](void *) { --*openings; });
    m_model->OpenPath(path, [this, guard, done = std::move(done)](const QModelIndex &lowest, bool whole) {
        if (lowest.isValid())
            m_tree->ShowNode(lowest);
        // Called without a test, so callers must pass a callable `done`.
        done(lowest, whole);
    });
}

bool TTreePanel::Busy() const
{
    return *m_openings > 0 || m_search->Running() || m_expandAll->Running() || m_shoping->Running();
}

// ForgetAll also stops a search, whose done callback would then not run and would leave the
// progress row standing. That is why a running one is left alone here.
void TTreePanel::StructureChanged()
{
    m_searchStale = true;
    m_shopingStale = true;
    // What was read is read again by the next search (one under way goes on
    // with what it has; its places are read anew the next time).
    if (!m_search->Running())
        m_search->ForgetAll();
    if (!m_shoping->Running())
        m_shoping->ForgetAll();
}

// ---- long work -----------------------------------------------------------------

void TTreePanel::startLongWork(const QString &text, int maximum)
{
    // Runs the previous job's stop action. Callers must therefore set m_stopLongWork after this
    // call, or their own new action would be run at once.
    Stop();
    m_longWorkText->setText(text);
    m_progress->setRange(0, maximum); // 0: no end known
    m_progress->setValue(0);
    m_longWork->show();
}

void TTreePanel::endLongWork()
{
    // Dropped without being called: the job has ended by itself and there is nothing left to stop.
    m_stopLongWork = {};
    m_longWork->hide();
}

void TTreePanel::Stop()
{
    // Emptied before it is called, so a stop action that leads back here does not run twice. With
    // no job under way only the row is hidden.
    if (const std::function<void()> stop = std::exchange(m_stopLongWork, {}))
        stop();
    m_longWork->hide();
}

// ---- search ----------------------------------------------------------------------

void TTreePanel::ShowSearch()
{
    m_searchBar->show();
    m_searchBox->setFocus();
    m_searchBox->selectAll();
}

QString TTreePanel::SearchCountText() const
{
    return m_searchCount->text();
}

void TTreePanel::FindNext(bool forward)
{
    const QString text = m_searchBox->text().trimmed();
    if (text.isEmpty())
        return;
    // The same text with finished counts needs no reading, only a step to the next or previous
    // place.
    if (!m_searchStale && text == m_searchedFor && !m_search->Running()) {
        goToPlace(std::nullopt, forward);
        return;
    }
    // The places are read first: every unit under the products, once.
    m_searchedFor = text;
    startLongWork(QStringLiteral("Поиск…"), 0);
    m_stopLongWork = [this] {
        m_search->Stop();
        // m_searchedFor already holds the text, so without this flag the next F3 would take the
        // unfinished search for a finished one and report its count of 0 as nothing found.
        m_searchStale = true;
    };
    m_search->OnProgress = [this] {
        m_longWorkText->setText(QStringLiteral("Поиск: прочитано узлов %1").arg(m_search->UnitsRead()));
    };
    m_search->Start(products(), text, TStructureSearch::TextMatch(text), [this, forward] {
        endLongWork();
        m_searchStale = false;
        // An index into the previous result means nothing in the new one, so goToPlace starts from
        // the selection.
        m_searchIndex = -1;
        goToPlace(std::nullopt, forward);
    });
}

// Moves to the given place, or with no index to the neighbour of the selected node in tree order.
// Only an explicit index ignores the selection.
void TTreePanel::goToPlace(std::optional<qint64> index, bool forward)
{
    const qint64 count = m_search->Count();
    if (count == 0) {
        m_searchCount->setText(QStringLiteral("Не найдено"));
        return;
    }
    qint64 k = 0;
    if (index) {
        k = *index;
    } else {
        // If the last found place is still selected, the step is taken from its index, which also
        // gets past equal rows under one parent that share a path. If the user has selected
        // something else, the search goes on from there: PlaceFrom with `after` gives the first
        // place behind the node, and without it, less one, the last place ahead of it.
        const TPathList selected = m_model->PathOf(m_tree->SelectedIndex());
        if (m_searchIndex >= 0 && m_search->Place(m_searchIndex) == selected)
            k = m_searchIndex + (forward ? 1 : -1);
        else if (selected.isEmpty())
            k = forward ? 0 : count - 1;
        else
            k = forward ? m_search->PlaceFrom(selected, true) : m_search->PlaceFrom(selected, false) - 1;
    }
    // C++ keeps the sign in a remainder, hence the added count. With 5 places, k = 5 gives 0, and
    // k = -1 gives -1, then 4, then 4. A count of 0 has already returned above, so there is no
    // division by zero.
    k = ((k % count) + count) % count; // round the end to the beginning
    m_searchIndex = k;
    m_searchCount->setText(QStringLiteral("%1 из %2").arg(k + 1).arg(count));
    // The opening may finish later, from the event loop. When the path could not be opened whole,
    // the selection stays as it was, and the next step starts from that selection.
    OpenInView(m_search->Place(k), [this](const QModelIndex &lowest, bool whole) {
        if (whole)
            m_tree->Select(lowest);
    });
}

// Searches for one exact item instead of a text, using the same search object, so F3 and the count
// label then work on its places.
void TTreePanel::ShowPlaces(const TIzd &item)
{
    const QString text = item.Cipher.isEmpty() ? item.Named : item.Cipher;
    m_searchBox->setText(text);
    m_searchBar->show();
    // Recorded as if the text had been searched for, so that FindNext with the box unchanged walks
    // these places and does not start a text search.
    m_searchedFor = text;
    startLongWork(QStringLiteral("Поиск…"), 0);
    m_stopLongWork = [this] {
        m_search->Stop();
        m_searchStale = true;
    };
    // Copied, because the search keeps the match and calls it after this method has returned.
    const QString table = item.TableName;
    const int id = item.Id;
    m_search->Start(products(), table + u':' + QString::number(id),
                    [table, id](const TIzd &node) { return node.Id == id && node.TableName == table; },
                    [this, item] {
                        endLongWork();
                        // The box shows the item's cipher; its places are those of the item only.
                        m_searchStale = false;
                        m_searchIndex = -1;
                        // Handled ahead of goToPlace, which would only set the label, so that the
                        // user also gets a message naming the item.
                        if (m_search->Count() == 0) {
                            m_searchCount->setText(QStringLiteral("Не найдено"));
                            if (ShowMessage)
                                ShowMessage(QStringLiteral("%1 не входит ни в одно изделие дерева.")
                                                .arg(TStructureModel::NodeText(item).trimmed()));
                            return;
                        }
                        // The explicit 0 starts at the first place in the tree wherever the
                        // selection is; later steps follow from there.
                        goToPlace(0, true);
                    });
}

// ---- expanding and collapsing ------------------------------------------------------

void TTreePanel::ExpandAllBelow(const QModelIndex &node)
{
    if (!m_model->CanHaveChildren(node))
        return;
    const QPersistentModelIndex held(node);
    startLongWork(QStringLiteral("Раскрытие"), TExpandAll::kRowLimit);
    // Stopping still calls showOpened, so the nodes the expander lists as opened by then are
    // expanded in the view.
    m_stopLongWork = [this] {
        m_expandAll->Stop();
        showOpened();
    };
    m_expandAll->OnProgress = [this] {
        // Held to the range of the bar. Once the user agrees to go past the limit the maximum is
        // 0, so the value stays 0 and the bar only shows that work goes on.
        m_progress->setValue(std::min(m_expandAll->Rows(), m_progress->maximum()));
        m_longWorkText->setText(QStringLiteral("Раскрытие: строк %1").arg(m_expandAll->Rows()));
    };
    m_expandAll->OnLimit = [this](int rows) {
        // Without an AskToGoOn handler the answer is no.
        const bool goOn = AskToGoOn && AskToGoOn(QStringLiteral("Раскрыть всё покажет больше %1 строк (%2). Продолжить?")
                                                      .arg(TExpandAll::kRowLimit)
                                                      .arg(rows));
        if (goOn)
            m_progress->setRange(0, 0);
        return goOn;
    };
    // The flag is ignored: the opened nodes are shown however the expansion ended.
    m_expandAll->Start(node, [this](bool) {
        endLongWork();
        showOpened();
    });
}

// What was read is shown open, outer levels first.
void TTreePanel::showOpened()
{
    // Works on a copy of persistent indexes, because each expand leads to nodeExpanded and into
    // the model; a node that has gone meanwhile turns invalid and is skipped.
    const QList<QPersistentModelIndex> opened = m_expandAll->Opened();
    // Painting is held back until the end, or the view could repaint between the many expansions.
    m_tree->setUpdatesEnabled(false);
    for (const QPersistentModelIndex &node : opened)
        if (node.isValid() && m_model->rowCount(node) > 0 && !m_tree->isExpanded(node))
            m_tree->expand(node);
    m_tree->setUpdatesEnabled(true);
}

// An invalid index stands for the whole tree. Closing goes through the view, because its collapsed
// signal is what makes TStructureTree unload the rows.
void TTreePanel::CollapseAllBelow(const QModelIndex &node)
{
    if (node.isValid()) {
        m_tree->collapse(node); // what is below it goes with it
        return;
    }
    // Every product closed as the user closes it, so that its rows go.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (const QModelIndex product = m_model->index(row, 0); m_tree->isExpanded(product))
            m_tree->collapse(product);
}

// ---- the kind filter ---------------------------------------------------------------

bool TTreePanel::kindShown(const QModelIndex &index) const
{
    if (!index.parent().isValid())
        return true; // the products stay
    const TIzdNode item = m_model->Item(index);
    switch (m_filter) {
    case TKindFilter::None:
        return true;
    case TKindFilter::Units:
        return item.TableName == kUnit;
    case TKindFilter::Shoping:
        // A unit stays if a purchased item lies at any depth below it, so the way down to that
        // item remains visible. If A holds B and B holds 2 such items, Below is 2 for both and
        // both are shown.
        return item.TableName == kShoping || (item.TableName == kUnit && m_shoping->Below({kUnit, item.Id}) > 0);
    }
    return true;
}

// Filters the given rows and everything already loaded beneath them. It serves both newly inserted
// rows and a change of filter over the whole tree.
void TTreePanel::applyKindFilter(const QModelIndex &parent, int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        // Set in both directions, so rows hidden by an earlier filter come back when the new one
        // admits them.
        m_tree->setRowHidden(row, parent, !kindShown(index));
        if (const int children = m_model->rowCount(index); children > 0)
            applyKindFilter(index, 0, children - 1);
    }
}

void TTreePanel::SetKindFilter(TKindFilter filter)
{
    // Takes effect before the structure is read: units inserted meanwhile have a count of 0 and
    // are hidden under the purchased-items filter until `apply` runs at the end.
    m_filter = filter;
    emit KindFilterChanged();
    // Reads m_filter when it runs and not when it is made, so a filter chosen during the read is
    // the one applied.
    const auto apply = [this] {
        if (const int rows = m_model->rowCount(); rows > 0)
            applyKindFilter(QModelIndex(), 0, rows - 1);
    };
    // Only the purchased-items filter needs counts from below; the others are decided from the row
    // itself. Finished counts that are not stale are used again.
    if (filter != TKindFilter::Shoping || (!m_shopingStale && !m_shoping->Running())) {
        apply();
        return;
    }
    // Which units hold purchased items, however deep: the structure is read once.
    startLongWork(QStringLiteral("Отбор покупных изделий…"), 0);
    // Without complete counts this filter cannot be decided, so stopping falls back to None and
    // announces it. Starting another long job, such as a search, comes through here as well.
    m_stopLongWork = [this] {
        m_shoping->Stop();
        m_filter = TKindFilter::None;
        emit KindFilterChanged();
    };
    m_shoping->OnProgress = [this] {
        m_longWorkText->setText(QStringLiteral("Отбор: прочитано узлов %1").arg(m_shoping->UnitsRead()));
    };
    m_shoping->Start(products(), kShoping, [](const TIzd &item) { return item.TableName == kShoping; },
                     [this, apply] {
                         endLongWork();
                         m_shopingStale = false;
                         apply();
                     });
}
