#pragma once

#include "model/izd.h"
#include "model/pathlist.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QModelIndex;
class QProgressBar;
class QToolBar;
class QToolButton;
class TExpandAll;
class TStructureModel;
class TStructureReader;
class TStructureSearch;
class TStructureTree;

// The main window's tree with what works over it: its tool bar, the search
// bar (Ctrl+F: "Найти далее", "Найти ранее", "3 из 17"), expanding and
// collapsing all below a node, the kind filter, and the places of an item
// ("Показать в дереве"). Long work (reading much of the structure) shows a
// progress bar with "Стоп" below the tree.
class TTreePanel : public QWidget
{
    Q_OBJECT
public:
    enum class TKindFilter { None, Units, Shoping };

    TTreePanel(TStructureModel *model, TStructureReader *reader, QWidget *parent = nullptr);
    ~TTreePanel() override;

    TStructureTree *Tree() const { return m_tree; }
    QToolBar *ToolBar() const { return m_toolBar; }
    // The kind filter's toggles go here.
    QToolBar *FilterBar() const { return m_filterBar; }
    QWidget *SearchBar() const { return m_searchBar; }
    QLineEdit *SearchBox() const { return m_searchBox; }
    // "3 из 17", "Не найдено", or nothing.
    QString SearchCountText() const;
    QProgressBar *Progress() const { return m_progress; }

    // Opens a path in the tree, reading the levels as needed, expanded in
    // the view down to its lowest node found, which is handed on.
    void OpenInView(const TPathList &path, std::function<void(const QModelIndex &lowest, bool whole)> done);

    // Shows the search bar with the focus in its box.
    void ShowSearch();
    // The next (or previous) place of what the box holds, from the selected
    // node on; the first one reads the structure (with progress and stop).
    void FindNext(bool forward);
    // Every level below the node, each unit read once; asks before more
    // than TExpandAll::kRowLimit rows would be shown.
    void ExpandAllBelow(const QModelIndex &node);
    // Everything below the node closed (the whole tree without a node).
    void CollapseAllBelow(const QModelIndex &node);
    void SetKindFilter(TKindFilter filter);
    TKindFilter KindFilter() const { return m_filter; }
    // Opens the tree at the item's first place, selects it and offers the
    // others through the search bar; says so when it stands nowhere.
    void ShowPlaces(const TIzd &item);

    // The structure changed: what searches and the filter read is read anew.
    void StructureChanged();
    // Reading for a search, expanding all or the filter, or a path being opened.
    bool Busy() const;
    // Stops the long work under way.
    void Stop();

    // Asked before expanding all shows more rows than the limit.
    std::function<bool(const QString &text)> AskToGoOn;
    std::function<void(const QString &text)> ShowMessage;
    std::function<void(const QString &text)> ShowError;

signals:
    void KindFilterChanged();

private:
    QList<TIzdNode> products() const;
    void startLongWork(const QString &text, int maximum);
    void endLongWork();
    void goToPlace(std::optional<qint64> index, bool forward);
    void applyKindFilter(const QModelIndex &parent, int first, int last);
    bool kindShown(const QModelIndex &index) const;
    void showOpened();

    TStructureModel *m_model;
    TStructureReader *m_reader;
    TStructureTree *m_tree;
    QToolBar *m_toolBar;
    QToolBar *m_filterBar;
    QWidget *m_searchBar;
    QLineEdit *m_searchBox;
    QLabel *m_searchCount;
    QWidget *m_longWork;
    QLabel *m_longWorkText;
    QProgressBar *m_progress;
    QToolButton *m_stop;
    std::function<void()> m_stopLongWork;

    std::unique_ptr<TStructureSearch> m_search;
    QString m_searchedFor; // the box's text the places are of
    bool m_searchStale = true;
    qint64 m_searchIndex = -1;
    std::unique_ptr<TExpandAll> m_expandAll;
    std::unique_ptr<TStructureSearch> m_shoping; // units holding purchased items
    bool m_shopingStale = true;
    TKindFilter m_filter = TKindFilter::None;
    std::shared_ptr<int> m_openings = std::make_shared<int>(0);
};
