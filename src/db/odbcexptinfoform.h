#pragma once

#include "db/odbcerror.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// Buttons of the diagnostics dialog (a set of flags).
enum TODBCInfoButton : int {
    ibOK = 1,
    ibSave = 2,
    ibRetry = 4,
    ibIgnore = 8,
    ibCancel = 16,
    ibDetails = 32,
};

enum TODBCInfoKind : int {
    ikError = 0,
    ikWarning = 1,
    ikConfirmation = 2,
    ikInformation = 3,
};

// Results of the dialog ("Сохранить" closes with irOK as well).
enum TODBCInfoResult : int {
    irNone = 0,
    irOK = 1,
    irCancel = 2,
    irRetry = 4,
    irIgnore = 5,
};

// The three letters that switch the query display are kept in the user's
// settings under this key; absent or not three letters means the default.
inline const QString kQueryCodeSettingsKey = QStringLiteral(".Default/SOFTWARE/Vestrun/DEMO/Tavrel/ODBCInfoQueryCode");
inline const QString kDefaultQueryCode = QStringLiteral("sql");

// Modal window with a message, a picture of its kind, a row of buttons and a
// collapsible box with the driver's diagnostic records. Exists for one
// ShowODBCInfo call.
class TODBCExptInfoForm : public QDialog
{
    Q_OBJECT
public:
    explicit TODBCExptInfoForm(QWidget *parent = nullptr);

    void Setup(const QString &caption, const QString &message, const EODBCInfo *diagnostics, int buttons, int kind);

    // What the dialog shows; used by callers that keep the dialog and by tests.
    int ButtonSet() const { return m_buttons; }
    QList<QPushButton *> VisibleButtons() const; // left to right
    QPushButton *DetailsButton() const { return m_details; }
    QPushButton *BriefButton() const { return m_brief; }
    QString MessageText() const;
    QString DetailsText() const;
    QPlainTextEdit *DetailsBox() const { return m_detailsBox; }
    bool IsExpanded() const { return m_expanded; }
    bool QueryDisplay() const { return m_queryDisplay; }
    const QString &QueryCode() const { return m_queryCode; }
    int PictureIndex() const { return m_pictureIndex; }
    const QPixmap &Picture() const { return m_pictures.at(m_pictureIndex); }

    // The code from the settings, or kDefaultQueryCode.
    static QString StoredQueryCode();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    QPushButton *addButton(const QString &caption, int result);
    void setExpanded(bool expanded);
    void placeButtons();
    int buttonsWidth() const;
    QList<QPushButton *> buttonsRightToLeft() const;
    void fillDetails();
    void keyTyped(int key);

    QWidget *m_mainArea = nullptr;
    QLabel *m_pictureLabel = nullptr;
    QLabel *m_messageLabel = nullptr;
    QWidget *m_buttonRow = nullptr;
    QPlainTextEdit *m_detailsBox = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_retry = nullptr;
    QPushButton *m_ignore = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_details = nullptr;
    QPushButton *m_brief = nullptr;
    QList<QPixmap> m_pictures; // information, confirmation, warning, error

    int m_buttons = 0;
    int m_pictureIndex = 3;
    bool m_hasDiagnostics = false;
    QList<TODBCDetail> m_detailRecords;
    QString m_sourceText;
    bool m_expanded = false;
    bool m_queryDisplay = false;
    QString m_queryCode;
    QString m_typed;
    const QEvent *m_previewedKey = nullptr;
    QPointer<QObject> m_previewedReceiver;
};

// Shows the dialog modally and returns the TODBCInfoResult of the button that
// closed it. `diagnostics` may be null; `buttons` is a set of TODBCInfoButton.
int ShowODBCInfo(const QString &caption, const QString &message, const EODBCInfo *diagnostics, int buttons, int kind,
                 QWidget *parent = nullptr);
