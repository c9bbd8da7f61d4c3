#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TDSNComboBox;
class TTavrelSettings;

// The logon dialog's accepting button.
inline const QString kLogonOkText = QStringLiteral("Войти");

// "Регистрация пользователя": user id, password and data source. It fills
// itself on its initialisation message (posted when it is made): the data
// sources of the supported drivers, the last user id and data source from
// the settings (the source that failed last, when one did), the focus in
// the password. "Войти" is enabled while a data source is chosen and, for a
// driver that takes them, a user id and a password are given; it stores
// user id and data source (never the password) before the dialog closes.
class TFormLogon : public QDialog
{
    Q_OBJECT
public:
    // Uses the main window's settings accessor.
    explicit TFormLogon(TTavrelSettings &settings, QWidget *parent = nullptr);

    QString UserName() const;
    QString Password() const;
    QString DataSource() const;

    QLineEdit *edUserName;
    QLineEdit *edPassword;
    TDSNComboBox *DSNComboBox1;
    QPushButton *BTOk;
    QPushButton *BTCancel;

    // Whether the initialisation message has been handled.
    bool Initialized() const { return m_initialized; }

protected:
    bool event(QEvent *event) override;

private:
    void initialize();
    void updateOk();
    void okClicked();

    TTavrelSettings &m_settings;
    bool m_initialized = false;
};
