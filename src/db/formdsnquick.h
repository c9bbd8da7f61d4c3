#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for the name of a new data source and its database file. "Принять"
// is enabled exactly while both texts are filled.
class TFormDSNQuick : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDSNQuick(QWidget *parent = nullptr);

    QLineEdit *edDSN = nullptr;
    QLineEdit *edFileName = nullptr;
    QPushButton *btFile = nullptr;
    QPushButton *BTOK = nullptr;
    QPushButton *btCancel = nullptr;

    // The file dialog of "...": a database file, new or existing.
    void ChooseFile();

private:
    void updateButtons();
};
