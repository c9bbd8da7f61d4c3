#pragma once

#include "specwindowlogic.h"

#include "app/rform.h"
#include "model/izd.h"

#include <QMetaType>

#include <array>
#include <map>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QTreeWidgetItem;
class TFormSpecPreView;
class TIzdCustom;
class TODBCListView;

Q_DECLARE_METATYPE(TSpecListRow)

// The specification window "Спецификация": what enters one product or
// assembly unit (its owner), as six lists in the order of the sections,
// with adding, changing and deleting entries through the link card, the
// print preview, and the specification of a listed assembly unit. It keeps
// itself current from the notifications of other windows.
class TFSpecification : public TRForm
{
    Q_OBJECT
public:
    explicit TFSpecification(QWidget *parent = nullptr);
    ~TFSpecification() override;

    TItemKind OwnerKind() const { return m_ownerKind; }
    int OwnerId() const { return m_ownerId; }
    TIzdCustom *OwnerRecord() const { return m_owner.get(); }

    TODBCListView *List(int section) const { return m_lists[size_t(section)]; }
    // The heading above a list: its section's name.
    QLabel *Heading(int section) const { return m_headings[size_t(section)]; }
    // The list the user last pressed a row in, moved in or tabbed into; else
    // the list with the keyboard focus; else the assembly unit list.
    int ActiveSection() const;
    // The row a list item carries.
    static TSpecListRow RowOf(const QTreeWidgetItem *item);
    // The rows of every list as they are shown.
    TSpecSectionRows ListedRows() const;
    // The specification of the owner from the lists, with the owner's
    // signers for the title block (EConvertError for a bad quantity).
    void Assemble(TSpecification &spec) const;

    QAction *Action(TSpecCommand command) const;
    void Execute(TSpecCommand command);
    // A list read is running (the interface processes events meanwhile).
    bool Reading() const { return m_reading > 0; }

    // The preview is shown modally by default; tests look at it instead.
    using TPreviewShow = std::function<void(TFormSpecPreView &preview)>;
    static void SetPreviewShow(TPreviewShow show);
    // The preview of a specification filled by `fill`, shown as above
    // (the fill's errors reach the caller).
    static void ShowPreview(QWidget *parent, const QString &title, const std::function<void(TSpecification &spec)> &fill);

    // What the user is told of a failure (a message box by default).
    using TErrorReport = std::function<void(QWidget *window, const QString &text)>;
    static void SetErrorReport(TErrorReport report);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initialise();
    // The owner record read anew, and the caption from it.
    void loadOwner();
    void reread();
    bool readList(int section, const QString &sql, bool append);
    void updateActions();
    void report(const std::exception &error);
    void received(quint32 number, TLParam lParam);
    void carryOut(const TSpecPending &change);
    // Replaces the rows of an item in a section by its current rows.
    void refreshItem(int section, int itemId);
    void removeRows(int section, const std::function<bool(const TSpecListRow &)> &which);
    QTreeWidgetItem *selectedItem(int section) const;
    TPathList ownerAncestors() const;
    std::optional<TTreeNodeValue> nodeCopy() const;

    void addNew();
    void update();
    void remove();
    void previewAndPrint();
    void openSpecification();

    TItemKind m_ownerKind = TItemKind::CE;
    int m_ownerId = -1;
    std::optional<TIzdNode> m_node;
    std::unique_ptr<TIzdCustom> m_owner;
    std::array<TODBCListView *, kSpecSectionCount> m_lists{};
    std::array<QLabel *, kSpecSectionCount> m_headings{};
    std::map<TSpecCommand, QAction *> m_actions;
    QMenu *m_contextMenu = nullptr;
    int m_remembered = -1; // the list last made active by a command
    int m_chosen = -1;     // the list the user last worked in
    TSpecNotifications m_notifications;
    int m_reading = 0;
    bool m_rereadAfterReading = false;
};
