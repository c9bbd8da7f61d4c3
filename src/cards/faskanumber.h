#pragma once

#include "app/shellservices.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class TKVONumberEdit;

// The quantity dialog, asked when an item is dropped onto a product or
// assembly unit of the tree. It shows the item and the parent, takes the
// zone, position and quantity, and refuses a quantity that is not a whole
// number from 1 to 99999999 before anything is written.
class TFAskNumber final : public QDialog
{
    Q_OBJECT
public:
    explicit TFAskNumber(const TQuantityRequest &request, QWidget *parent = nullptr);

    // The boxes' texts once it was accepted with "Да".
    TQuantityAnswer Answer() const;

    QLabel *ItemLabel;
    QLineEdit *DT;
    QLabel *ParentLabel;
    QLineEdit *CE;
    QLineEdit *dseFormat;
    QLineEdit *dseZone;
    TKVONumberEdit *dsePosition;
    QLineEdit *SE;
    QLineEdit *dseDescription;
    QPushButton *YesButton;
    QPushButton *CancelButton;

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;
};

// "Да" is enabled exactly while the quantity's text is not "0".
bool CanConfirmQuantity(const QString &text);

// The quantity dialog as the shell's hook: shown modally, the answer when
// it was accepted.
std::optional<TQuantityAnswer> AskQuantity(const TQuantityRequest &request, QWidget *parent);
