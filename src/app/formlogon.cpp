/*
 * Builds the logon dialog and steers it in two stages. The constructor makes the widgets and wires
 * their signals, then posts a message to itself; event() passes that message to initialize(),
 * which fills the fields from the data sources and the settings. From then on a change in any of
 * the three inputs leads to updateOk(), the one place that judges whether the accepting button may
 * be pressed. okClicked() writes to the settings and accepts, and the caller reads the three
 * accessors while the dialog object still exists.
 */
#include "formlogon.h"

#include "formsplash.h"
#include "session.h"
#include "settings.h"

#include "db/dsncombobox.h"
#include "model/windowmessages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The password box shows "*" for every character.
class TStarPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Just this hint is answered here; the others go to the base style, so the box otherwise
        // looks like the rest of the program.
        if (hint == QStyle::SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QLabel *boldNavyLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: navy;"));
    return label;
}

} // namespace

TFormLogon::TFormLogon(TTavrelSettings &settings, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_settings(settings)
{
    setWindowTitle(QStringLiteral("Регистрация пользователя"));

    edUserName = new QLineEdit(this);
    edPassword = new QLineEdit(this);
    edPassword->setEchoMode(QLineEdit::Password);
    auto *style = new TStarPasswordStyle;
    // QWidget::setStyle does not take ownership, so the edit is made the parent of the style and
    // frees it.
    style->setParent(edPassword);
    edPassword->setStyle(style);
    // The "Access" sources of old are the SQLite3 and PostgreSQL ones here.
    DSNComboBox1 = new TDSNComboBox(this);
    DSNComboBox1->setSupportedDriversOnly(true);
    DSNComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    DSNComboBox1->setMinimumContentsLength(20);

    auto *form = new QFormLayout;
    form->addRow(boldNavyLabel(QStringLiteral("Идентификатор"), this), edUserName);
    form->addRow(boldNavyLabel(QStringLiteral("Пароль"), this), edPassword);
    form->addRow(boldNavyLabel(QStringLiteral("Источник данных"), this), DSNComboBox1);

    BTOk = new QPushButton(kLogonOkText, this);
    BTOk->setDefault(true);
    BTOk->setEnabled(false);
    BTCancel = new QPushButton(QStringLiteral("Отказ"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BTOk);
    buttons->addWidget(BTCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The dialog keeps the size its layout asks for, so it grows when the data source list is
    // filled after construction. The user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(edUserName, &QLineEdit::textChanged, this, &TFormLogon::updateOk);
    connect(edPassword, &QLineEdit::textChanged, this, &TFormLogon::updateOk);
    connect(DSNComboBox1, &QComboBox::currentIndexChanged, this, &TFormLogon::updateOk);
    connect(BTOk, &QPushButton::clicked, this, &TFormLogon::okClicked);
    connect(BTCancel, &QPushButton::clicked, this, &QDialog::reject);

    PostInitialize(this);
    CentreOnScreen(this);
}

bool TFormLogon::event(QEvent *event)
{
    if (const TMessageEvent *message = AsMessage(event)) {
        // A second initialisation message is swallowed without effect, so it cannot overwrite what
        // the user has typed since the first.
        if (message->Msg() == Msg::Initialize && !m_initialized)
            initialize();
        return true;
    }
    return QDialog::event(event);
}

void TFormLogon::initialize()
{
    m_initialized = true;
    DSNComboBox1->FillDataSources();
    edUserName->setText(m_settings.LastUser());
    // A source that did not answer last time is offered again.
    const QString failed = m_settings.FailedDSN();
    const QString dsn = failed.isEmpty() ? m_settings.DSN() : failed;
    if (!dsn.isEmpty())
        DSNComboBox1->setDSN(dsn);
    edPassword->setFocus();
    // Called outright because setText() with an unchanged text, such as an empty last user id,
    // emits no signal.
    updateOk();
}

QString TFormLogon::UserName() const
{
    return edUserName->text();
}

QString TFormLogon::Password() const
{
    return edPassword->text();
}

QString TFormLogon::DataSource() const
{
    return DSNComboBox1->DSN();
}

void TFormLogon::updateOk()
{
    const QString source = DataSource();
    // The SQLite3 driver reads neither a user id nor a password.
    const bool credentials = DriverTraits(DriverOfDataSource(source)).NeedsCredentials;
    // With a driver that needs credentials, a source and a user id without a password leave the
    // button off. With one that needs none, the source alone switches it on.
    BTOk->setEnabled(!source.isEmpty() && (!credentials || (!UserName().isEmpty() && !Password().isEmpty())));
}

void TFormLogon::okClicked()
{
    if (!BTOk->isEnabled())
        return;
    m_settings.SetLastUser(UserName());
    m_settings.SetDSN(DataSource());
    accept();
}
