#pragma once

#include "linkcardlogic.h"

#include "app/duplicatequestionbox.h"
#include "app/rform.h"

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
class TFCardArticle final : public TRForm
{
    Q_OBJECT
public:
    explicit TFCardArticle(QWidget *parent = nullptr);
    ~TFCardArticle() override;

    TLinkCardLogic &Logic() { return m_logic; }
    QAction *Action(TCardCommand command) const;
    void Execute(TCardCommand command);
    void ChoosePeople(int tag);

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
    std::array<TClickLabel *, kSignerCount> PersonLabels{};
    std::array<QLineEdit *, kSignerCount> PersonBoxes{};
    TKVODateEdit *DateEdit1 = nullptr;
    TKVOSpinBox *SpinPages = nullptr;
    TKVOLineEdit *edFileName = nullptr;
    TClickLabel *FileNameLabel = nullptr;

protected:
    bool event(QEvent *event) override;

private:
    void initialise();
    void showSignerNames();

    TLinkCardLogic m_logic;
    TDuplicateQuestionBox m_question;
    std::map<TCardCommand, QAction *> m_actions;
};
