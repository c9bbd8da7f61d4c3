/*
 * Asks for the zone, position and quantity of an item that is about to be put under a parent. The
 * request fills the boxes, a check on each change of SE switches the confirm button, and accept()
 * makes the full check before the dialog may close as accepted. AskQuantity runs it modally and
 * reads the answer only in that case, so its caller gets a quantity that passed the check or
 * nothing.
 */
#include "faskanumber.h"

#include "cardwidgets.h"
#include "kvoedits.h"
#include "linkcardlogic.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// Compares the raw text, so an empty box, "abc" or " 0" passes here and is left to ParseQuantity()
// in accept().
bool CanConfirmQuantity(const QString &text)
{
    return text != QLatin1String("0");
}

TFAskNumber::TFAskNumber(const TQuantityRequest &request, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFAskNumber"));
    setWindowTitle(kQuantityDialogCaption);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    const auto readOnly = [this](const QString &text, const char *name) {
        auto *box = new QLineEdit(text, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setReadOnly(true);
        box->setMinimumWidth(420);
        // Setting a text leaves the cursor at its end; moving it back shows the beginning of a
        // long one.
        box->setCursorPosition(0);
        return box;
    };
    ItemLabel = new QLabel(request.ItemKind, this);
    DT = readOnly(request.ItemText, "DT");
    ParentLabel = new QLabel(request.ParentKind, this);
    CE = readOnly(request.ParentText, "CE");

    dseFormat = new QLineEdit(request.Format, this);
    dseFormat->setObjectName(QStringLiteral("dseFormat"));
    dseZone = new QLineEdit(this);
    dseZone->setObjectName(QStringLiteral("dseZone"));
    dsePosition = new TKVONumberEdit(9, this);
    dsePosition->setObjectName(QStringLiteral("dsePosition"));
    SE = new QLineEdit(QStringLiteral("1"), this);
    SE->setObjectName(QStringLiteral("SE"));
    dseDescription = new QLineEdit(request.Description, this);
    dseDescription->setObjectName(QStringLiteral("dseDescription"));

    YesButton = new QPushButton(QStringLiteral("Да"), this);
    YesButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отказ"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ItemLabel);
    layout->addWidget(DT);
    layout->addWidget(ParentLabel);
    layout->addWidget(CE);
    auto *boxes = new QHBoxLayout;
    // The first pair spells out its type so that the list's element type can be deduced; the
    // braced entries after it are converted to it.
    for (const auto &[caption, box] : {std::pair<QString, QWidget *>{QStringLiteral("Формат"), dseFormat},
                                       {QStringLiteral("Зона"), dseZone},
                                       {QStringLiteral("Позиция"), dsePosition},
                                       {QStringLiteral("Количество"), SE}}) {
        auto *column = new QVBoxLayout;
        column->addWidget(new QLabel(caption, this));
        column->addWidget(box);
        boxes->addLayout(column);
    }
    layout->addLayout(boxes);
    layout->addWidget(new QLabel(QStringLiteral("Примечание"), this));
    layout->addWidget(dseDescription);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(YesButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    // Ties the window's size to the layout's size hint, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(SE, &QLineEdit::textChanged, this, [this](const QString &text) { YesButton->setEnabled(CanConfirmQuantity(text)); });
    connect(YesButton, &QPushButton::clicked, this, &TFAskNumber::accept);
    connect(CancelButton, &QPushButton::clicked, this, &TFAskNumber::reject);
    dseZone->setFocus();
}

void TFAskNumber::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the desktop, not on the window it was dropped in.
    if (const QScreen *shown = screen()) {
        // The frame geometry includes the title bar, and move() takes the frame's corner, so the
        // window is centred together with its frame, in the area that panels leave free.
        QRect frame = frameGeometry();
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }
}

TQuantityAnswer TFAskNumber::Answer() const
{
    // The quantity is trimmed just as in accept(), so the text returned is the one that was
    // checked; zone and position go back as typed.
    return {dseZone->text(), dsePosition->text(), SE->text().trimmed()};
}

// Repeats the button's check, as accept() can also be called without a click: "0" returns without
// a message. Otherwise the trimmed text is parsed, and on a refusal the dialog stays open with the
// quantity selected for overtyping.
void TFAskNumber::accept()
{
    if (!CanConfirmQuantity(SE->text()))
        return;
    if (!ParseQuantity(SE->text().trimmed(), kDropQuantityMax)) {
        ReportCardMessage(this, QuantityRefusal(SE->text(), kDropQuantityMax));
        SE->setFocus();
        SE->selectAll();
        return;
    }
    QDialog::accept();
}

std::optional<TQuantityAnswer> AskQuantity(const TQuantityRequest &request, QWidget *parent)
{
    TFAskNumber dialog(request, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Answer();
}
