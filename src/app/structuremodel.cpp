/*
 * Holds the product tree as owned nodes and serves it to Qt views, reading children asynchronously
 * through the reader. Load, Refresh and fetchMore lead to startRead, whose callback childrenRead
 * inserts or merges the rows, signals, and runs the waiting callbacks. An index carries a raw node
 * pointer and its row, so a structural change runs between Qt's begin and end calls and renumbers
 * the rows before the end call. The read callback captures its node, so a running read must be
 * forgotten before that node is destroyed.
 */
#include "structuremodel.h"

#include "iconset.h"
#include "structurereader.h"
#include "treeimages.h"

#include "db/odbcerror.h"
#include "model/schemanames.h"
#include "model/structurequeries.h"

#include <QSet>

#include <algorithm>

// One row of the tree. Children owns the nodes below, while Parent only points back. As each node
// is held by a unique_ptr, its address survives growth of the vector and moves within it, which
// indexes and read callbacks rely on.
struct TStructureModel::TNode
{
    TIzdNode Item;
    TNode *Parent = nullptr;
    int Row = 0;
    int StateImage = 0;
    bool CanHaveChildren = false;
    bool Expanded = false;
    // While a loaded node is read again this is Reading, and the old Children stay in place and
    // visible.
    TChildren State = TChildren::Unread;
    quint64 Read = 0;   // the read running for the children, 0 for none
    bool Merge = false; // the running read replaces children there are
    // Run once after the rows are in place; dropped without a call when the read is forgotten.
    std::vector<std::function<void()>> Waiting;
    std::vector<std::unique_ptr<TNode>> Children;
};

namespace {

// The kinds of a node's children, in the order the tree shows them.
const QList<TItemKind> &childReadingOrder()
{
    static const QList<TItemKind> order = {TItemKind::Documents,  TItemKind::CE,         TItemKind::Detailes,
                                           TItemKind::Standartes, TItemKind::Materiales, TItemKind::Shoping};
    return order;
}

// A child row is the link row that brought it, holding that item (a link
// row may be turned to another item: that is another row).
bool sameRow(const TIzdNode &a, const TIzdNode &b)
{
    // The link table belongs to the comparison because IdTree alone need not be unique across link
    // tables.
    return a.IdTree == b.IdTree && a.Id == b.Id && a.TreeTableName == b.TreeTableName;
}

// The same three parts as sameRow, joined for use in a set: link table T, link 7, item 12 give
// "T:7:12". The two must change together, or a merge would keep rows that it then cannot match.
QString rowKey(const TIzdNode &item)
{
    return item.TreeTableName + u':' + QString::number(item.IdTree) + u':' + QString::number(item.Id);
}

// Decides whether a kept row takes over the newly read item. A field left out here would not bring
// an update on its own.
bool sameData(const TIzdNode &a, const TIzdNode &b)
{
    return a.Cipher == b.Cipher && a.Named == b.Named && a.Format == b.Format && a.FileName == b.FileName
           && a.Description == b.Description && a.Author == b.Author && a.Num == b.Num && a.IdParent == b.IdParent
           && a.IdChild == b.IdChild;
}

} // namespace

TStructureModel::TStructureModel(TStructureReader *reader, QObject *parent)
    : QAbstractItemModel(parent), m_reader(reader), m_root(std::make_unique<TNode>())
{
    // The root counts as read from the start: products come through SetRoots and AppendRoots, and
    // Load and Refresh turn back at the root.
    m_root->CanHaveChildren = true;
    m_root->State = TChildren::Read;
}

TStructureModel::~TStructureModel()
{
    // Running reads are cancelled while their nodes still exist, so the reader must outlive a
    // model that has reads under way.
    forgetReads(m_root.get());
}

QString TStructureModel::NodeText(const TIzd &izd)
{
    return izd.Cipher + u' ' + izd.Named;
}

// Gives one query for each child kind. Only the link table depends on atRoot; the item table
// follows from the child kind alone.
QStringList TStructureModel::ChildQueries(const TIzdNode &node, bool atRoot)
{
    const TItemKind parentKind = atRoot ? TItemKind::Izdelie : TItemKind::CE;
    QStringList queries;
    for (TItemKind kind : childReadingOrder())
        queries.append(Sql::Children(node.Id, Schema::LinkTableName(parentKind, kind), Schema::TableName(kind)));
    return queries;
}

// ---- the model's shape --------------------------------------------------------

TStructureModel::TNode *TStructureModel::nodeOf(const QModelIndex &index) const
{
    // An invalid or foreign index stands for the root, so methods that need a real node test the
    // index first.
    if (!index.isValid() || index.model() != this)
        return m_root.get();
    return static_cast<TNode *>(index.internalPointer());
}

QModelIndex TStructureModel::indexOf(const TNode *node) const
{
    // The inverse of nodeOf: the root becomes the invalid index, as Qt expects. It trusts the
    // stored Row, which must therefore be current.
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->Row, 0, const_cast<TNode *>(node));
}

QModelIndex TStructureModel::index(int row, int column, const QModelIndex &parent) const
{
    const TNode *above = nodeOf(parent);
    if (column != 0 || row < 0 || row >= int(above->Children.size()))
        return {};
    return createIndex(row, 0, above->Children[size_t(row)].get());
}

QModelIndex TStructureModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOf(nodeOf(child)->Parent);
}

int TStructureModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(nodeOf(parent)->Children.size());
}

int TStructureModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TStructureModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const TNode *node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: // the whole text where the tree is narrower
        return NodeText(node->Item);
    case Qt::DecorationRole:
        return icon(node->StateImage, node->CanHaveChildren && node->Expanded);
    case StateImageRole:
        return node->StateImage;
    case ItemIdRole:
        return node->Item.Id;
    default:
        return {};
    }
}

QIcon TStructureModel::icon(int stateImage, bool open) const
{
    // Two keys for each image, so open and closed never collide: image 3 gives 6 closed and 7
    // open. Icons are made at first use and kept.
    const int key = stateImage * 2 + (open ? 1 : 0);
    auto it = m_icons.find(key);
    if (it == m_icons.end()) {
        using namespace TreeImages;
        const bool parentKind = stateImage == TreeImages::Izdelie || stateImage == TreeImages::CE;
        it = m_icons.insert(key, parentKind ? Icons::NodeIcon(stateImage, open ? ParentOpen : ParentClosed, ParentOpen)
                                            : Icons::NodeIcon(stateImage, Leaf, LeafSelected));
    }
    return *it;
}

Qt::ItemFlags TStructureModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A row accepts drops but cannot be dragged by these flags; the empty area below the rows, an
    // invalid index, accepts nothing.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
}

bool TStructureModel::hasChildren(const QModelIndex &parent) const
{
    const TNode *node = nodeOf(parent);
    if (node == m_root.get())
        return !node->Children.empty();
    // An expander until the node is read; then only with children.
    return node->CanHaveChildren && (node->State != TChildren::Read || !node->Children.empty());
}

bool TStructureModel::canFetchMore(const QModelIndex &parent) const
{
    const TNode *node = nodeOf(parent);
    // Only Unread qualifies, so a view that asks again during a read does not start a second one.
    return node != m_root.get() && node->CanHaveChildren && node->State == TChildren::Unread;
}

void TStructureModel::fetchMore(const QModelIndex &parent)
{
    Load(parent);
}

// ---- the root level -------------------------------------------------------------

std::unique_ptr<TStructureModel::TNode> TStructureModel::makeNode(const TIzdNode &item, TNode *parent) const
{
    auto node = std::make_unique<TNode>();
    node->Item = item;
    node->Parent = parent;
    // A table name of no known kind gets the documents image and can have no children. Row stays 0
    // until the caller renumbers.
    const std::optional<TItemKind> kind = Schema::KindFromTableName(item.TableName);
    node->StateImage = TreeImages::StateImage(kind.value_or(TItemKind::Documents));
    node->CanHaveChildren = kind && Schema::IsParentKind(*kind);
    return node;
}

void TStructureModel::SetRoots(const QList<TIzdNode> &rows)
{
    beginResetModel();
    // Must come before the clear, since a late answer would otherwise reach a destroyed node.
    forgetReads(m_root.get());
    m_root->Children.clear();
    m_root->Children.reserve(size_t(rows.size()));
    for (const TIzdNode &row : rows)
        m_root->Children.push_back(makeNode(row, m_root.get()));
    renumber(m_root.get(), 0);
    endResetModel();
}

// Ids just accepted join the shown ones, so a repeated row is added once: with 5 shown, the rows
// 5, 7, 7 append and return a single 7.
QList<TIzdNode> TStructureModel::AppendRoots(const QList<TIzdNode> &rows)
{
    QSet<int> shown;
    for (const auto &node : m_root->Children)
        shown.insert(node->Item.Id);
    QList<TIzdNode> added;
    for (const TIzdNode &row : rows)
        if (!shown.contains(row.Id)) {
            shown.insert(row.Id);
            added.append(row);
        }
    insertChildren(m_root.get(), int(m_root->Children.size()), added);
    return added;
}

void TStructureModel::RemoveRoot(int productId)
{
    // Goes from the bottom so that a removal does not shift rows still to be visited, and past the
    // first match because SetRoots does not filter duplicates.
    for (int row = int(m_root->Children.size()) - 1; row >= 0; --row)
        if (m_root->Children[size_t(row)]->Item.Id == productId)
            removeChildren(m_root.get(), row, row);
}

int TStructureModel::RootCount() const
{
    return int(m_root->Children.size());
}

// ---- what a node holds ------------------------------------------------------------

TIzdNode TStructureModel::Item(const QModelIndex &index) const
{
    return index.isValid() ? nodeOf(index)->Item : TIzdNode();
}

int TStructureModel::StateImage(const QModelIndex &index) const
{
    return index.isValid() ? nodeOf(index)->StateImage : -1;
}

bool TStructureModel::CanHaveChildren(const QModelIndex &index) const
{
    return index.isValid() && nodeOf(index)->CanHaveChildren;
}

TStructureModel::TChildren TStructureModel::Children(const QModelIndex &index) const
{
    // An invalid index answers for the root, which is Read.
    return nodeOf(index)->State;
}

TPathList TStructureModel::PathOf(const QModelIndex &index) const
{
    TPathList path;
    if (!index.isValid())
        return path;
    // Stops below the root: for product A, unit B in it and detail C in B, the path of C is C, B,
    // A.
    for (const TNode *node = nodeOf(index); node && node != m_root.get(); node = node->Parent)
        path.append({node->Item.TableName, node->Item.Id});
    return path;
}

TTreeNodeValue TStructureModel::Value(const QModelIndex &index) const
{
    return {PathOf(index), Item(index)};
}

QModelIndex TStructureModel::Find(const TPathList &path) const
{
    const TNode *node = m_root.get();
    // Starts with the last entry, the product, and ends with entry 0. Of equal items among
    // siblings the first is taken. No read is started, so an unloaded level ends the search; an
    // empty path gives the invalid index.
    for (qsizetype level = path.size() - 1; level >= 0; --level) {
        const TPathEntry &entry = path[level];
        const TNode *next = nullptr;
        for (const auto &child : node->Children)
            if (child->Item.Id == entry.second && child->Item.TableName == entry.first) {
                next = child.get();
                break;
            }
        if (!next)
            return {};
        node = next;
    }
    return indexOf(node);
}

// Visits a node before its children. The visitor must not add or remove nodes, because the loops
// run over the live vectors.
void TStructureModel::walk(const TNode *node, const std::function<void(const TNode *)> &visit) const
{
    for (const auto &child : node->Children) {
        visit(child.get());
        walk(child.get(), visit);
    }
}

QModelIndexList TStructureModel::Showing(const TPathEntry &item) const
{
    QModelIndexList found;
    walk(m_root.get(), [&](const TNode *node) {
        if (node->Item.Id == item.second && node->Item.TableName == item.first)
            found.append(indexOf(node));
    });
    return found;
}

QModelIndexList TStructureModel::Loaded() const
{
    QModelIndexList found;
    walk(m_root.get(), [&](const TNode *node) {
        if (node->State != TChildren::Unread)
            found.append(indexOf(node));
    });
    return found;
}

// ---- reading ------------------------------------------------------------------------

void TStructureModel::Load(const QModelIndex &index, std::function<void()> done)
{
    TNode *node = nodeOf(index);
    // The root and leaf kinds have nothing to read, so `done` runs before Load returns.
    if (node == m_root.get() || !node->CanHaveChildren) {
        if (done)
            done();
        return;
    }
    switch (node->State) {
    case TChildren::Read:
        if (done)
            done();
        return;
    case TChildren::Reading:
        // A second request joins the running read instead of starting another.
        if (done)
            node->Waiting.push_back(std::move(done));
        return;
    case TChildren::Unread:
        // Queued before the read starts, so it is there however soon the rows come.
        if (done)
            node->Waiting.push_back(std::move(done));
        node->Merge = false;
        startRead(node);
        return;
    }
}

void TStructureModel::Refresh(const QModelIndex &index, std::function<void()> done)
{
    TNode *node = nodeOf(index);
    if (node == m_root.get() || !node->CanHaveChildren || node->State == TChildren::Unread) {
        if (done)
            done();
        return;
    }
    // Callbacks queued by earlier calls stay in the list and run with the rows of the new read.
    if (done)
        node->Waiting.push_back(std::move(done));
    // A read under way may have missed the change: it is asked again.
    if (node->Read)
        m_reader->Forget(std::exchange(node->Read, 0));
    node->Merge = node->State == TChildren::Read;
    startRead(node);
}

void TStructureModel::startRead(TNode *node)
{
    node->State = TChildren::Reading;
    // A node directly below the root is a product and uses the product's link tables.
    const bool atRoot = node->Parent == m_root.get();
    // The answer must come after this call has returned: childrenRead sets Read to 0, and the id
    // assigned here would overwrite that.
    node->Read = m_reader->Read(ChildQueries(node->Item, atRoot),
                                [this, node](const TStructureRows &result) { childrenRead(node, result); });
}

// The reads of a node are forgotten before it goes (forgetReads), so the
// node is alive here.
void TStructureModel::childrenRead(TNode *node, const TStructureRows &result)
{
    node->Read = 0;
    const bool merge = std::exchange(node->Merge, false);
    // A read that brought errors counts as read too: its rows are put in place and the waiting
    // callbacks still run.
    node->State = TChildren::Read;
    if (merge)
        mergeChildren(node, result.Rows);
    else
        insertChildren(node, 0, result.Rows);
    const QModelIndex index = indexOf(node);
    // The expander follows whether there are children.
    emit dataChanged(index, index);
    emit ChildrenRead(index);
    // Taken out of the node before any of them runs, so a callback may load or refresh the same
    // node and queue anew. From here on the node is not touched and a callback may remove it; a
    // slot of ChildrenRead must not, as the node is still needed for this line.
    const std::vector<std::function<void()>> waiting = std::exchange(node->Waiting, {});
    if (OnError)
        for (const auto &error : result.Errors)
            OnError(*error);
    for (const auto &done : waiting)
        done();
}

void TStructureModel::insertChildren(TNode *node, int row, const QList<TIzdNode> &rows)
{
    // Qt has no empty insertion: the last row announced would lie before the first.
    if (rows.isEmpty())
        return;
    // One insertion for all, so that a view lays itself out once.
    beginInsertRows(indexOf(node), row, row + int(rows.size()) - 1);
    std::vector<std::unique_ptr<TNode>> made;
    made.reserve(size_t(rows.size()));
    for (const TIzdNode &item : rows)
        made.push_back(makeNode(item, node));
    node->Children.insert(node->Children.begin() + row, std::make_move_iterator(made.begin()),
                          std::make_move_iterator(made.end()));
    // Before endInsertRows, because views then ask for indexes at once and indexOf reads Row.
    renumber(node, row);
    endInsertRows();
}

// Both ends are included: first 2 and last 4 erase three rows.
void TStructureModel::removeChildren(TNode *node, int first, int last)
{
    beginRemoveRows(indexOf(node), first, last);
    // Covers the whole subtree of each row, whose callbacks hold pointers to nodes about to be
    // freed.
    for (int row = first; row <= last; ++row)
        forgetReads(node->Children[size_t(row)].get());
    node->Children.erase(node->Children.begin() + first, node->Children.begin() + last + 1);
    renumber(node, first);
    endRemoveRows();
}

// Rows that stay keep their node (and what is below it); rows that went are
// removed and new ones inserted where the new order has them.
void TStructureModel::mergeChildren(TNode *node, const QList<TIzdNode> &rows)
{
    const QModelIndex parent = indexOf(node);
    QSet<QString> stay;
    for (const TIzdNode &row : rows)
        stay.insert(rowKey(row));
    // Gone rows, in runs from the bottom.
    for (int row = int(node->Children.size()) - 1; row >= 0;) {
        const auto kept = [&](int r) {
            const TIzdNode &item = node->Children[size_t(r)]->Item;
            return stay.contains(rowKey(item));
        };
        if (kept(row)) {
            --row;
            continue;
        }
        // Widens the gap upwards to remove neighbours with one signal. With a, b, c, d shown and
        // a, d read, the scan passes d, finds c, widens to b, removes rows 1 to 2 and goes on at
        // row 0.
        int first = row;
        while (first > 0 && !kept(first - 1))
            --first;
        removeChildren(node, first, row);
        row = first - 1;
    }
    // The rows in the new order: kept ones moved into place, new ones inserted.
    for (int i = 0; i < rows.size(); ++i) {
        const TIzdNode &item = rows[i];
        if (i < int(node->Children.size()) && sameRow(node->Children[size_t(i)]->Item, item)) {
            TNode *child = node->Children[size_t(i)].get();
            if (!sameData(child->Item, item)) {
                // Only the item is replaced; the node keeps its children, state and expansion.
                child->Item = item;
                const QModelIndex changed = indexOf(child);
                emit dataChanged(changed, changed);
            }
            continue;
        }
        int from = -1;
        // The search starts below i, since row i has just been compared and the rows above it are
        // settled.
        for (int j = i + 1; j < int(node->Children.size()) && from < 0; ++j)
            if (sameRow(node->Children[size_t(j)]->Item, item))
                from = j;
        if (from < 0) {
            insertChildren(node, i, {item});
            continue;
        }
        // The target is always above the source, so i is the final row too, and taking out the
        // source does not shift it.
        beginMoveRows(parent, from, from, parent, i);
        // Moving the pointer leaves the node at its address, so the subtree and running reads go
        // along untouched.
        std::unique_ptr<TNode> moved = std::move(node->Children[size_t(from)]);
        node->Children.erase(node->Children.begin() + from);
        node->Children.insert(node->Children.begin() + i, std::move(moved));
        renumber(node, i);
        endMoveRows();
        --i; // compared (and updated) again in its new place
    }
}

// Rows before `from` are taken to be right already.
void TStructureModel::renumber(TNode *parent, int from)
{
    for (size_t row = size_t(std::max(from, 0)); row < parent->Children.size(); ++row)
        parent->Children[row]->Row = int(row);
}

// Leaves State alone: a caller that keeps the node must reset it, as Unload does, or it would stay
// Reading with no answer to come.
void TStructureModel::forgetReads(TNode *node)
{
    if (node->Read)
        m_reader->Forget(std::exchange(node->Read, 0));
    node->Waiting.clear();
    for (const auto &child : node->Children)
        forgetReads(child.get());
}

void TStructureModel::Fill(const QModelIndex &index, const QList<TIzdNode> &rows)
{
    TNode *node = nodeOf(index);
    // Rows are taken only by an unread node, so they cannot double a read that is running or done.
    if (node == m_root.get() || !node->CanHaveChildren || node->State != TChildren::Unread)
        return;
    TStructureRows result;
    result.Rows = rows;
    // The same way as an answer of the reader, so ChildrenRead is emitted even when there are no
    // rows.
    childrenRead(node, result);
}

void TStructureModel::Unload(const QModelIndex &index)
{
    TNode *node = nodeOf(index);
    if (node == m_root.get() || !node->CanHaveChildren)
        return;
    if (!node->Children.empty())
        removeChildren(node, 0, int(node->Children.size()) - 1);
    // removeChildren has dealt with the reads below; this drops the node's own read and its
    // waiting callbacks.
    forgetReads(node);
    node->State = TChildren::Unread;
    node->Merge = false;
    emit dataChanged(index, index); // the expander comes back
}

void TStructureModel::OpenPath(const TPathList &path, std::function<void(const QModelIndex &, bool)> done)
{
    // Shared, so that the callbacks of successive levels use one copy of the path. Levels already
    // loaded are passed at once, so `done` may run before OpenPath returns.
    auto shared = std::make_shared<TPathList>(path);
    openLevel(shared, path.size() - 1, QModelIndex(), std::move(done));
}

// Finds the entry at `level` below `above` (read by then), loads it unless it
// is the last, and goes on one level down once it is read.
void TStructureModel::openLevel(std::shared_ptr<TPathList> path, qsizetype level, QModelIndex above,
                                std::function<void(const QModelIndex &, bool)> done)
{
    // Happens only for an empty path, as the descent ends at level 0: `done` gets the invalid
    // index and true.
    if (level < 0) {
        done(above, true);
        return;
    }
    const TPathEntry entry = path->at(level);
    QModelIndex found;
    for (int row = 0; row < rowCount(above) && !found.isValid(); ++row) {
        const QModelIndex child = index(row, 0, above);
        const TNode *node = nodeOf(child);
        if (node->Item.Id == entry.second && node->Item.TableName == entry.first)
            found = child;
    }
    if (!found.isValid()) {
        done(above, false);
        return;
    }
    // Either the path is used up, or a kind without children is reached with entries left, which
    // is reported as not whole.
    if (level == 0 || !CanHaveChildren(found)) {
        done(found, level == 0);
        return;
    }
    // Rows may move or go while the read runs; the persistent index follows a move and turns
    // invalid on removal, in which case `done` is never called.
    const QPersistentModelIndex held(found);
    Load(found, [this, path, level, held, done] {
        if (held.isValid())
            openLevel(path, level - 1, held, done);
    });
}

// An item can stand below several parents, so the whole tree is searched. Num and the link ids
// belong to the single row and are left as they are.
void TStructureModel::UpdateItem(const TIzd &item)
{
    walk(m_root.get(), [&](const TNode *constNode) {
        if (constNode->Item.Id != item.Id || constNode->Item.TableName != item.TableName)
            return;
        auto *node = const_cast<TNode *>(constNode);
        TIzd &data = node->Item;
        if (data.Cipher == item.Cipher && data.Named == item.Named && data.Format == item.Format
            && data.FileName == item.FileName && data.Description == item.Description && data.Author == item.Author)
            return;
        data.Cipher = item.Cipher;
        data.Named = item.Named;
        data.Format = item.Format;
        data.FileName = item.FileName;
        data.Description = item.Description;
        data.Author = item.Author;
        const QModelIndex index = indexOf(node);
        // Sent during the walk, so a directly connected slot must not insert or remove rows.
        emit dataChanged(index, index);
    });
}

void TStructureModel::SetExpanded(const QModelIndex &index, bool expanded)
{
    if (!index.isValid())
        return;
    TNode *node = nodeOf(index);
    if (node->Expanded == expanded)
        return;
    node->Expanded = expanded;
    // Naming the role tells views that only the image has changed.
    emit dataChanged(index, index, {Qt::DecorationRole});
}

bool TStructureModel::Busy() const
{
    bool busy = false;
    walk(m_root.get(), [&](const TNode *node) { busy = busy || node->Read != 0; });
    return busy;
}

void TStructureModel::ReadsStopped()
{
    // The reader is not told to forget, as it has dropped the reads itself. A node being merged
    // still has its old rows and returns to Read; one in its first read returns to Unread, so that
    // a view can fetch it again. Waiting callbacks are dropped without a call.
    walk(m_root.get(), [&](const TNode *constNode) {
        auto *node = const_cast<TNode *>(constNode);
        if (!node->Read)
            return;
        node->Read = 0;
        node->Waiting.clear();
        node->State = node->Merge ? TChildren::Read : TChildren::Unread;
        node->Merge = false;
    });
}
