#pragma once

#include "itemcardlogic.h"

#include "cardwindow.h"

#include <array>
#include <map>

class QAction;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;
class TClickLabel;
class TKVODateEdit;
class TKVOLineEdit;
class TKVOSpinBox;

// An item card: a child window that shows one item of one kind, or an
// empty one, and adds, changes or deletes it through the kind's record.
// The seven cards below differ only in what TItemCardInfo says of them.
class TFCardItem : public TCardWindow
{
    Q_OBJECT
public:
    TFCardItem(TItemKind kind, QWidget *parent);
    ~TFCardItem() override;

    TItemCardLogic &Logic() { return m_logic; }

    // The controls, named as on the form.
    TKVOLineEdit *Edit2 = nullptr; // "Шифр чертежа" or "Обозначение"
    TKVOLineEdit *Edit1 = nullptr; // "Наименование "
    std::array<TClickLabel *, kSignerCount> PersonLabels{};
    TKVODateEdit *DateEdit1 = nullptr;
    TKVOLineEdit *dseFormat = nullptr;
    TKVOSpinBox *SpinPages = nullptr;
    TKVOLineEdit *edDesc = nullptr;
    TKVOLineEdit *edFileName = nullptr;
    TClickLabel *FileNameLabel = nullptr;
    QLineEdit *Edit3 = nullptr; // detail: the blank's material, not stored
    QTabWidget *Tabs = nullptr; // detail only

protected:
    void showEvent(QShowEvent *event) override;
    bool HasRecord() const override { return m_logic.HasRecord(); }
    bool HasUnsavedChanges() override { return m_logic.HasUnsavedChanges(); }
    bool ShowsStoredItem() const override { return m_logic.ShowsStoredItem(); }
    std::pair<QString, qint64> EditedItem() const override { return m_logic.EditedItem(); }
    void Initialise() override;
    void Run(TCardCommand command) override;
    TCardSigners &Signers() override { return m_logic; }

private:
    void buildFull(QVBoxLayout *layout);
    void buildShort(QVBoxLayout *layout);
    void bind();
    void changeBloom();

    TItemCardLogic m_logic;
    bool m_placed = false;
};

class TFCardIzdelie final : public TFCardItem
{
    Q_OBJECT
public:
    explicit TFCardIzdelie(QWidget *parent = nullptr) : TFCardItem(TItemKind::Izdelie, parent) {}
};

class TFCardCE final : public TFCardItem
{
    Q_OBJECT
public:
    explicit TFCardCE(QWidget *parent = nullptr) : TFCardItem(TItemKind::CE, parent) {}
};

class TFCardDetail final : public TFCardItem
{
    Q_OBJECT
public:
    explicit TFCardDetail(QWidget *parent = nullptr) : TFCardItem(TItemKind::Detailes, parent) {}
};

class TFCardStandart final : public TFCardItem
{
    Q_OBJECT
public:
    explicit TFCardStandart(QWidget *parent = nullptr) : TFCardItem(TItemKind::Standartes, parent) {}
};

class TFCardMaterial final : public TFCardItem
{
    Q_OBJECT
public:
    explicit TFCardMaterial(QWidget *parent = nullptr) : TFCardItem(TItemKind::Materiales, parent) {}
};

class TFCardSh final : public TFCardItem
{
    Q_OBJECT
public:
    explicit TFCardSh(QWidget *parent = nullptr) : TFCardItem(TItemKind::Shoping, parent) {}
};

class TFCardDo final : public TFCardItem
{
    Q_OBJECT
public:
    explicit TFCardDo(QWidget *parent = nullptr) : TFCardItem(TItemKind::Documents, parent) {}
};
