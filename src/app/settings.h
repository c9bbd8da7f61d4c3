#pragma once

#include <QString>

// The user's settings: string values under two keys of the per-user store,
// kept as nested groups of an INI file in the user's configuration folder
// (~/.config/Tavrel/Tavrel.ini; tests move it with QSettings::setPath or
// XDG_CONFIG_HOME). Every call opens the store, reads or writes one value and
// closes it again; nothing is cached. A value that does not exist reads as
// the empty string. The password has no place here.
class TTavrelSettings
{
public:
    // Key paths and value names.
    static inline const QString kTavrelKey = QStringLiteral(".Default/SOFTWARE/Vestrun/DEMO/Tavrel");
    static inline const QString kVestrunKey = QStringLiteral(".Default/SOFTWARE/Vestrun");
    static inline const QString kLastUser = QStringLiteral("LastUser");
    static inline const QString kDSN = QStringLiteral("DSN");
    static inline const QString kTavrelEditor = QStringLiteral("TavrelEditor");
    static inline const QString kDelta = QStringLiteral("Delta");
    // The data source of a logon whose database did not answer, offered by
    // the next logon (DSN keeps the last one that worked).
    static inline const QString kFailedDSN = QStringLiteral("FailedDSN");
    // The main window's geometry and the tree's width.
    static inline const QString kMainWindowGeometry = QStringLiteral("MainWindowGeometry");
    static inline const QString kTreeWidth = QStringLiteral("TreeWidth");

    // The organisation and application names of the INI file.
    static inline const QString kOrganization = QStringLiteral("Tavrel");
    static inline const QString kApplication = QStringLiteral("Tavrel");

    static QString ReadValue(const QString &key, const QString &name);
    static void WriteValue(const QString &key, const QString &name, const QString &value);

    QString LastUser() const { return ReadValue(kTavrelKey, kLastUser); }
    void SetLastUser(const QString &value) { WriteValue(kTavrelKey, kLastUser, value); }
    QString DSN() const { return ReadValue(kTavrelKey, kDSN); }
    void SetDSN(const QString &value) { WriteValue(kTavrelKey, kDSN, value); }
    QString TavrelEditor() const { return ReadValue(kTavrelKey, kTavrelEditor); }
    void SetTavrelEditor(const QString &value) { WriteValue(kTavrelKey, kTavrelEditor, value); }
    QString FailedDSN() const { return ReadValue(kTavrelKey, kFailedDSN); }
    void SetFailedDSN(const QString &value) { WriteValue(kTavrelKey, kFailedDSN, value); }
    // Base64 of QWidget::saveGeometry, and a width in pixels (0 when none
    // or not a number).
    QString MainWindowGeometry() const { return ReadValue(kTavrelKey, kMainWindowGeometry); }
    void SetMainWindowGeometry(const QString &value) { WriteValue(kTavrelKey, kMainWindowGeometry, value); }
    int TreeWidth() const;
    void SetTreeWidth(int width) { WriteValue(kTavrelKey, kTreeWidth, QString::number(width)); }

    // Sheet offset of the specification preview: a value that is not a
    // whole number counts as 0; a missing value counts as 0 and "0" is
    // written back.
    int Delta() const;
};
