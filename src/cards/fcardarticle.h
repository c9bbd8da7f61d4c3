/*
 * Declares the link card as a thin window over TLinkCardLogic: the widgets live here, the record,
 * its parent and the writes in m_logic. The short overrides pass the base window's questions
 * straight to the logic, so its command checks, closing question and editing mark follow the
 * logic's state.
 */
#pragma once

#include "linkcardlogic.h"

#include "app/duplicatequestionbox.h"
#include "cardwindow.h"

#include <array>
#include <map>

class QAction;
class QGroupBox;
class QLineEdit;
class QTabWidget;
class TClickLabel;
class TKVODateEdit;
class TKVOLineEdit;
class TKVONumberEdit;
class TKVOSpinBox;

// The link card: an item with its link to one parent (quantity, zone,
// position), created inside the parent or changed together with its link.
// Opened under the aliases of LinkCards() with the parent's node.
class TFCardArticle final : public TCardWindow
{
    Q_OBJECT
public:
    explicit TFCardArticle(QWidget *parent = nullptr);
    ~TFCardArticle() override;

    TLinkCardLogic &Logic() { return m_logic; }

    QTabWidget *Tabs = nullptr;
    QGroupBox *RootGroup = nullptr;
    QLineEdit *EditRoot = nullptr;
    QGroupBox *CipherGroup = nullptr;
    TKVOLineEdit *EditCipher = nullptr;
    QGroupBox *NamedGroup = nullptr;
    TKVOLineEdit *EditNamed = nullptr;
    TKVOLineEdit *dseFormat = nullptr;
    TKVOLineEdit *dseZone = nullptr;
    TKVONumberEdit *dsePosition = nullptr;
    TKVOSpinBox *SENum = nullptr;
    TKVOLineEdit *dseDescription = nullptr;
    // The labels alone are kept here; the matching boxes are in PersonBoxes of the base class,
    // under the same indexes.
    std::array<TClickLabel *, kSignerCount> PersonLabels{};
    TKVODateEdit *DateEdit1 = nullptr;
    TKVOSpinBox *SpinPages = nullptr;
    TKVOLineEdit *edFileName = nullptr;
    TClickLabel *FileNameLabel = nullptr;

protected:
    bool HasRecord() const override { return m_logic.HasRecord(); }
    bool HasUnsavedChanges() override { return m_logic.HasUnsavedChanges(); }
    bool ShowsStoredItem() const override { return m_logic.ShowsStoredItem(); }
    std::pair<QString, qint64> EditedItem() const override { return m_logic.EditedItem(); }
    void Initialise() override;
    void Run(TCardCommand command) override;
    // The logic is itself the card's TCardSigners, so the names the base class shows come from the
    // same object that does the writing.
    TCardSigners &Signers() override { return m_logic; }

private:
    TLinkCardLogic m_logic;
    // Its address goes to MakeRecord(), so it is a member and lives as long as the window.
    TDuplicateQuestionBox m_question;
};
