#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QToolButton;
class TTavrelSettings;

// The dialog's label and the title of its file chooser.
inline const QString kEditorPathLabel = QStringLiteral("Путь к программе редактирования чертежей (AutoCAD)");
inline const QString kEditorChooserTitle = QStringLiteral("Выберите программу для редактирования чертежей");

// "Текущие настройки": the path of the external drawing editor. Accepting it
// writes the path to the settings only when it was changed.
class TFormEditorPath : public QDialog
{
    Q_OBJECT
public:
    explicit TFormEditorPath(TTavrelSettings &settings, QWidget *parent = nullptr);

    QLineEdit *edFileName;
    QToolButton *ChooseButton;

    // Asks for a program file starting in a folder; empty when cancelled.
    // A file dialog unless replaced (tests).
    std::function<QString(const QString &startFolder)> ChooseFile;
    // The folder the file chooser starts in: the folder of the current text,
    // the home folder when it is empty.
    QString StartFolder() const;

    void done(int result) override;

private:
    void choose();

    TTavrelSettings &m_settings;
    QString m_original;
};
