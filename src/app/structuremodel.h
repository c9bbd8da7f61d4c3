#pragma once

#include "model/izd.h"
#include "model/pathlist.h"
#include "model/treenodevalue.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>

#include <functional>
#include <memory>
#include <vector>

class EODBCException;
class TStructureReader;
struct TStructureRows;

// The product structure as an item model: the products at the root and,
// below each product or assembly unit, what enters it, read when the node
// is first needed (fetchMore) through the reader on its worker thread, and
// put in place on the interface thread when the rows are there.
//
// Nodes never leave the model: callers hold indexes (persistent ones across
// changes) or values (TTreeNodeValue: the item and its path of ids), and
// find a place again by its path.
//
// A node's children are read when it is loaded and dropped when it is
// unloaded (the view unloads a node it closes), so opening a node reads its
// children afresh. Reading a loaded node again (Refresh) puts the new rows
// in place of the old ones row by row, keyed by their link row: the rows
// that stay keep their children, so a view keeps its expansion, selection
// and scroll position.
class TStructureModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum TRole {
        StateImageRole = Qt::UserRole + 1, // the kind (TreeImages)
        ItemIdRole,
    };
    enum class TChildren { Unread, Reading, Read };

    explicit TStructureModel(TStructureReader *reader, QObject *parent = nullptr);
    ~TStructureModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // ---- the root level ----
    // Replaces the whole tree by products made from the rows.
    void SetRoots(const QList<TIzdNode> &rows);
    // Appends the products not shown yet; returns those appended.
    QList<TIzdNode> AppendRoots(const QList<TIzdNode> &rows);
    void RemoveRoot(int productId);
    int RootCount() const;

    // ---- what a node holds ----
    TIzdNode Item(const QModelIndex &index) const;
    int StateImage(const QModelIndex &index) const;
    // Products and assembly units.
    bool CanHaveChildren(const QModelIndex &index) const;
    TChildren Children(const QModelIndex &index) const;
    // (table, id) from the node up to its product, the node first.
    TPathList PathOf(const QModelIndex &index) const;
    TTreeNodeValue Value(const QModelIndex &index) const;
    // The node at the end of a path (the node first, its product last)
    // among the nodes there are; invalid when it is not there.
    QModelIndex Find(const TPathList &path) const;
    // Every node of the item, in tree order.
    QModelIndexList Showing(const TPathEntry &item) const;
    // Every node whose children are read or being read, in tree order (outer
    // before inner).
    QModelIndexList Loaded() const;

    // cipher + " " + named
    static QString NodeText(const TIzd &izd);
    // The children queries of a node in reading order: the link tables of a
    // product at the root, of an assembly unit below it.
    static QStringList ChildQueries(const TIzdNode &node, bool atRoot);

    // ---- reading ----
    // Reads the children of a node that has none read; `done` runs once they
    // are in place (at once when they are), not at all when the node goes
    // or is unloaded first.
    void Load(const QModelIndex &node, std::function<void()> done = {});
    // Reads the children of a loaded node again and puts them in place row
    // by row; a node not loaded is left for its next opening (`done` runs at once).
    void Refresh(const QModelIndex &node, std::function<void()> done = {});
    // Puts rows read elsewhere (for another node of the same unit) under a
    // node that has none read, as if they had been read for it.
    void Fill(const QModelIndex &node, const QList<TIzdNode> &rows);
    // Drops the children; they are read again when next needed.
    void Unload(const QModelIndex &node);
    // Opens the levels of a path from the product down, reading each as
    // needed; `done` gets the lowest node found (invalid: not even the
    // product) and whether the whole path was found.
    void OpenPath(const TPathList &path, std::function<void(const QModelIndex &lowest, bool whole)> done);
    // The item data (cipher, name, format, ...) of every node of the item.
    void UpdateItem(const TIzd &item);
    // Shown open or closed (the node image).
    void SetExpanded(const QModelIndex &index, bool expanded);
    // Reads asked for and not yet put in place.
    bool Busy() const;
    // The reader has dropped every read (a new session): nodes being read
    // are as before their read, to be read when next needed.
    void ReadsStopped();

    TStructureReader *Reader() const { return m_reader; }

    // A database error of a read (the read goes on with its next query).
    std::function<void(const EODBCException &error)> OnError;

signals:
    // The children of the node have been read and put in place.
    void ChildrenRead(const QModelIndex &node);

private:
    struct TNode;

    TNode *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const TNode *node) const;
    std::unique_ptr<TNode> makeNode(const TIzdNode &item, TNode *parent) const;
    void startRead(TNode *node);
    void childrenRead(TNode *node, const TStructureRows &result);
    void mergeChildren(TNode *node, const QList<TIzdNode> &rows);
    void insertChildren(TNode *node, int row, const QList<TIzdNode> &rows);
    void removeChildren(TNode *node, int first, int last);
    // Forgets the reads of the node and of everything below it.
    void forgetReads(TNode *node);
    void renumber(TNode *parent, int from);
    void walk(const TNode *node, const std::function<void(const TNode *)> &visit) const;
    void openLevel(std::shared_ptr<TPathList> path, qsizetype level, QModelIndex above,
                   std::function<void(const QModelIndex &, bool)> done);
    QIcon icon(int stateImage, bool open) const;

    TStructureReader *m_reader;
    std::unique_ptr<TNode> m_root;
    mutable QHash<int, QIcon> m_icons;
};
