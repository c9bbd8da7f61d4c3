/*
 * Shows a modal message dialog with a picture, a text, up to five answer buttons and a fold-out
 * box of ODBC diagnostic records. ShowODBCInfo creates the dialog, Setup fills it and chooses the
 * buttons, and the pressed button ends exec with its result code. Folding goes through
 * setExpanded, which swaps the two detail buttons, resizes the window and places the button row
 * again. Key presses pass through the event filter to keyTyped, where typing a short code switches
 * the display of the source text in the box on or off.
 */
#include "odbcexptinfoform.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kCollapsedHeight = 130;
constexpr int kExpandedHeight = 260;
constexpr int kMinimumWidth = 400;
constexpr int kMainAreaHeight = 110;
constexpr int kMainAreaMinimumHeight = 66;
constexpr int kIconPanelWidth = 80;
constexpr int kPictureSize = 64;
constexpr int kMessageSpacer = 15;
constexpr int kButtonRowHeight = 32;
constexpr int kButtonWidth = 110;
constexpr int kButtonGap = 4;
constexpr int kButtonTop = 2;

// Indexed directly by kind, so the order must match the ik constants, error first.
const QString kCaptions[] = {QStringLiteral("Ошибка"), QStringLiteral("Предупреждение"), QStringLiteral("Подтверждение"),
                             QStringLiteral("Информация")};

bool isThreeLetters(const QString &code)
{
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](QChar ch) { return ch.isLetter(); });
}

// Key codes that feed the typing buffer: the printable ASCII range and the
// Latin-1 letters (Qt key codes equal the upper-case character there).
bool isTypingKey(int key)
{
    return (key >= 33 && key <= 126) || (key >= 192 && key <= 255);
}

// The pictures of the four kinds, in picture order: information, confirmation,
// warning, error. Drawn here so that they look alike under every style.
QPixmap kindPicture(int index)
{
    QPixmap pixmap(kPictureSize, kPictureSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(4, 4, kPictureSize - 8, kPictureSize - 8);
    QColor fill;
    QColor ink = Qt::white;
    QString glyph;
    switch (index) {
    case 0: fill = QColor(0x1f, 0x6f, 0xc5); glyph = QStringLiteral("i"); break;
    case 1: fill = QColor(0x2e, 0x8b, 0x57); glyph = QStringLiteral("?"); break;
    case 2: fill = QColor(0xf2, 0xb8, 0x1c); ink = Qt::black; glyph = QStringLiteral("!"); break;
    default: fill = QColor(0xc6, 0x28, 0x28); glyph = QStringLiteral("\u00d7"); break;
    }
    p.setPen(QPen(fill.darker(130), 2));
    p.setBrush(fill);
    if (index == 2) {
        const QPointF triangle[] = {{box.center().x(), box.top()}, box.bottomRight(), box.bottomLeft()};
        p.drawPolygon(triangle, 3);
    } else {
        p.drawEllipse(box);
    }
    QFont font = p.font();
    font.setBold(true);
    // The cross is a small glyph, so it gets a larger font than the other signs.
    font.setPixelSize(index == 3 ? 44 : 36);
    p.setFont(font);
    p.setPen(ink);
    // A triangle has more room near its base, so the sign is centred in a box whose top is 10
    // lower, which moves it down by 5.
    p.drawText(index == 2 ? box.adjusted(0, 10, 0, 0) : box, Qt::AlignCenter, glyph);
    return pixmap;
}

} // namespace

// Builds the widgets once; Setup later changes just their texts and visibility. The query code is
// read here, so a changed setting reaches the next dialog and not one already built.
TODBCExptInfoForm::TODBCExptInfoForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , m_queryCode(StoredQueryCode())
{
    setMinimumSize(kMinimumWidth, kCollapsedHeight);

    for (int i = 0; i < 4; ++i)
        m_pictures.append(kindPicture(i));

    m_mainArea = new QWidget(this);
    m_mainArea->setMinimumSize(kMinimumWidth, kMainAreaMinimumHeight);
    auto *iconPanel = new QWidget(m_mainArea);
    iconPanel->setFixedWidth(kIconPanelWidth);
    iconPanel->setMinimumHeight(kPictureSize);
    m_pictureLabel = new QLabel(iconPanel);
    m_pictureLabel->setFixedSize(kPictureSize, kPictureSize);
    m_pictureLabel->setAlignment(Qt::AlignCenter);
    auto *iconLayout = new QVBoxLayout(iconPanel);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(m_pictureLabel, 0, Qt::AlignCenter);

    m_messageLabel = new QLabel(m_mainArea);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
    // Plain text keeps Qt from reading a message as markup, which would swallow parts in angle
    // brackets such as the "<Нет информации>" placeholder.
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *mainLayout = new QHBoxLayout(m_mainArea);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(iconPanel);
    mainLayout->addWidget(m_messageLabel, 1);
    mainLayout->addSpacing(kMessageSpacer);

    // The row has no layout. placeButtons sets the positions by hand and must therefore run after
    // a change of width or of the visible buttons.
    m_buttonRow = new QWidget(this);
    m_buttonRow->setFixedHeight(kButtonRowHeight);
    m_buttonRow->installEventFilter(this); // placeButtons on resize
    m_ok = addButton(QStringLiteral("OK"), irOK);
    // Answers irOK just as the OK button does, so a caller that offers both cannot tell them apart
    // by the result.
    m_save = addButton(QStringLiteral("Сохранить"), irOK);
    m_retry = addButton(QStringLiteral("Повторить"), irRetry);
    m_ignore = addButton(QStringLiteral("Игнорировать"), irIgnore);
    m_cancel = addButton(QStringLiteral("Отменить"), irCancel);
    // irNone leaves the button without a closing handler: this one and the next fold the box and
    // keep the dialog open.
    m_details = addButton(QStringLiteral("Подробно"), irNone);
    m_brief = addButton(QStringLiteral("Сокращенно"), irNone);
    connect(m_details, &QPushButton::clicked, this, [this] { setExpanded(true); });
    connect(m_brief, &QPushButton::clicked, this, [this] { setExpanded(false); });
    m_ok->setDefault(true);

    auto *separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    m_detailsBox = new QPlainTextEdit(this);
    m_detailsBox->setReadOnly(true);
    m_detailsBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_detailsBox->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_mainArea, 1);
    layout->addWidget(m_buttonRow);
    layout->addWidget(separator);
    layout->addWidget(m_detailsBox, 1);

    // Every key press passes the dialog first, whichever child has the focus.
    installEventFilter(this);
    // This has to come after the children are built, because findChildren returns only widgets
    // that already exist. The button row gets the same filter a second time, which Qt does not
    // count as a second registration.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    fillDetails();
}

QPushButton *TODBCExptInfoForm::addButton(const QString &caption, int result)
{
    auto *button = new QPushButton(caption, m_buttonRow);
    // With auto-default on, a focused button would take over the Enter key from the default OK
    // button.
    button->setAutoDefault(false);
    button->hide();
    if (result != irNone)
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

QString TODBCExptInfoForm::StoredQueryCode()
{
    const QString code = QSettings().value(kQueryCodeSettingsKey).toString();
    // A missing setting reads as an empty string, fails the length test and yields the default.
    return isThreeLetters(code) ? code : kDefaultQueryCode;
}

// Can be called again on the same dialog, since it also resets the query display, the typed keys
// and the folding.
void TODBCExptInfoForm::Setup(const QString &caption, const QString &message, const EODBCInfo *diagnostics,
                              int buttons, int kind)
{
    // An unknown kind is shown as an error, which also keeps the two array lookups below in range.
    if (kind < ikError || kind > ikInformation)
        kind = ikError;
    setWindowTitle(caption.trimmed().isEmpty() ? kCaptions[kind] : caption);
    // Pictures are stored in the reverse order of the captions: ikInformation gives picture 0 and
    // ikError picture 3.
    m_pictureIndex = ikInformation - kind;
    m_pictureLabel->setPixmap(m_pictures.at(m_pictureIndex));

    const QString text = message.trimmed();
    m_messageLabel->setText(text.isEmpty() ? QStringLiteral("<Нет информации>") : text);

    // Held apart from the records because diagnostics may arrive with an empty list and still have
    // a source text to show.
    m_hasDiagnostics = diagnostics != nullptr;
    m_detailRecords = diagnostics ? diagnostics->Details() : QList<TODBCDetail>();
    m_sourceText = diagnostics ? diagnostics->SourceText() : QString();
    m_queryDisplay = false;
    m_typed.clear();
    fillDetails();

    // Unknown bits are dropped, an empty mask becomes OK with Details, and a mask without OK, Save
    // or Retry gains OK. So ibCancel alone shows Cancel and OK, and a mask of 0 without
    // diagnostics ends up as OK alone, since Details is removed last.
    buttons &= ibOK | ibSave | ibRetry | ibIgnore | ibCancel | ibDetails;
    if (buttons == 0)
        buttons = ibOK | ibDetails;
    if (!(buttons & (ibOK | ibSave | ibRetry)))
        buttons |= ibOK;
    if (!diagnostics)
        buttons &= ~ibDetails;
    m_buttons = buttons;

    m_ok->setVisible(buttons & ibOK);
    m_save->setVisible(buttons & ibSave);
    m_retry->setVisible(buttons & ibRetry);
    m_ignore->setVisible(buttons & ibIgnore);
    m_cancel->setVisible(buttons & ibCancel);
    // Must come last: it reads m_buttons to decide on the detail buttons and places the row
    // according to the buttons shown above.
    setExpanded(false);
}

void TODBCExptInfoForm::setExpanded(bool expanded)
{
    if (!(m_buttons & ibDetails))
        expanded = false;
    m_expanded = expanded;
    m_details->setVisible((m_buttons & ibDetails) && !expanded);
    m_brief->setVisible((m_buttons & ibDetails) && expanded);
    m_detailsBox->setVisible(expanded);
    if (expanded)
        m_mainArea->setFixedHeight(kMainAreaHeight);
    else {
        // setFixedHeight set both limits, so folding has to lift the maximum again or the main
        // area would stay at its expanded height.
        m_mainArea->setMinimumHeight(kMainAreaMinimumHeight);
        m_mainArea->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    // Applies the new visibility and height limits at once, before the window is resized and the
    // buttons are placed.
    layout()->activate();
    if (!isMaximized() && !isFullScreen())
        resize(width(), expanded ? kExpandedHeight : kCollapsedHeight);
    // Swapping the detail buttons need not resize the row, so the resize handling in eventFilter
    // cannot be relied on here.
    placeButtons();
}

QList<QPushButton *> TODBCExptInfoForm::buttonsRightToLeft() const
{
    QList<QPushButton *> shown;
    // Tests isHidden and not isVisible, because isVisible is false for every child while the
    // dialog itself is not yet shown, as when Setup runs before exec.
    for (QPushButton *button : {m_expanded ? m_brief : m_details, m_cancel, m_ignore, m_retry, m_save, m_ok})
        if (!button->isHidden())
            shown.append(button);
    return shown;
}

int TODBCExptInfoForm::buttonsWidth() const
{
    const int n = int(buttonsRightToLeft().size());
    // Three buttons need 3 * 110 + 2 * 4 = 338 pixels.
    return n == 0 ? 0 : n * kButtonWidth + (n - 1) * kButtonGap;
}

void TODBCExptInfoForm::placeButtons()
{
    // In a row 400 wide, right starts at 396: the first button spans 286 to 396 and the next one
    // ends at 282.
    int right = m_buttonRow->width() - kButtonGap;
    for (QPushButton *button : buttonsRightToLeft()) {
        button->setGeometry(right - kButtonWidth, kButtonTop, kButtonWidth, kButtonRowHeight - 4);
        right -= kButtonWidth + kButtonGap;
    }
}

QList<QPushButton *> TODBCExptInfoForm::VisibleButtons() const
{
    QList<QPushButton *> shown = buttonsRightToLeft();
    std::reverse(shown.begin(), shown.end());
    return shown;
}

QString TODBCExptInfoForm::MessageText() const
{
    return m_messageLabel->text();
}

QString TODBCExptInfoForm::DetailsText() const
{
    return m_detailsBox->toPlainText();
}

void TODBCExptInfoForm::fillDetails()
{
    QStringList lines;
    // With the query display on, the source text counts as content even when there are no records.
    if (!m_hasDiagnostics || (m_detailRecords.isEmpty() && !m_queryDisplay)) {
        lines << QStringLiteral("<Нет дополнительной информации>");
    } else {
        if (m_queryDisplay) {
            QString source = m_sourceText;
            source.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            // The lines are joined with newlines below, so a trailing one would leave a blank line
            // before the end marker.
            if (source.endsWith(QLatin1Char('\n')))
                source.chop(1);
            lines << QStringLiteral("<Запрос>") << source << QStringLiteral("<Конец запроса>") << QString();
        }
        for (const TODBCDetail &detail : m_detailRecords)
            lines << detail.SQLState + QLatin1String(" (") + QString::number(detail.NativeError) + QLatin1String(") : ")
                         + detail.ErrorText
                  << QString();
    }
    m_detailsBox->setPlainText(lines.join(QLatin1Char('\n')));
}

void TODBCExptInfoForm::keyTyped(int key)
{
    // Keys such as Shift, the arrows or Space are ignored without clearing what has been typed so
    // far.
    if (!isTypingKey(key))
        return;
    m_typed += QChar(key);
    // A wrong key clears the buffer and is not tried as a new beginning. With the code ABC, typing
    // A, A, B, C does not match: the second A clears the buffer, then B and C each fail as a first
    // letter.
    if (!m_queryCode.startsWith(m_typed, Qt::CaseInsensitive)) {
        m_typed.clear();
    } else if (m_typed.size() == m_queryCode.size()) {
        m_typed.clear();
        m_queryDisplay = !m_queryDisplay;
        fillDetails();
    }
}

bool TODBCExptInfoForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // An unhandled key climbs from the focused child to the dialog: count it once.
        auto *receiver = qobject_cast<QWidget *>(watched);
        auto *previous = qobject_cast<QWidget *>(m_previewedReceiver.data());
        // Qt hands the same event object to the parent when a child ignores the key, so the same
        // address arriving at an ancestor of the last receiver is a repeat. A new press that
        // reuses the address starts at the focused widget again and is counted.
        const bool climbing = event == m_previewedKey && receiver && previous && receiver != previous
                              && receiver->isAncestorOf(previous);
        m_previewedKey = event;
        m_previewedReceiver = watched;
        if (!climbing)
            keyTyped(static_cast<QKeyEvent *>(event)->key());
    } else if (event->type() == QEvent::KeyRelease) {
        // Forgotten on release, so that a later event at the same address is not taken for this
        // key.
        m_previewedKey = nullptr;
    } else if (event->type() == QEvent::Resize && watched == m_buttonRow) {
        placeButtons();
    }
    // Keys are only observed here; handing the event to the base class lets it go on to its
    // widget.
    return QDialog::eventFilter(watched, event);
}

void TODBCExptInfoForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window, and must not undo the user's size, position or folding.
    if (event->spontaneous())
        return;
    setExpanded(false);
    // All six visible buttons need 6 * 110 + 5 * 4 + 8 = 688 pixels, while up to three fit in the
    // minimum of 400.
    resize(std::max(kMinimumWidth, buttonsWidth() + 2 * kButtonGap), kCollapsedHeight);
    placeButtons();
    if (const QScreen *s = screen()) {
        // The frame includes the title bar and the available area leaves out panels, so the whole
        // window is centred in the usable space.
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TODBCExptInfoForm::reject()
{
    // Esc and the close box answer as "Отменить".
    done(irCancel);
}

int ShowODBCInfo(const QString &caption, const QString &message, const EODBCInfo *diagnostics, int buttons, int kind,
                 QWidget *parent)
{
    // The form lives on the stack for the duration of exec, so the diagnostics object must stay
    // alive until this call returns.
    TODBCExptInfoForm form(parent);
    form.Setup(caption, message, diagnostics, buttons, kind);
    return form.exec();
}
