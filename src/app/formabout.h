#pragma once

#include <QDialog>

class QLabel;

// "Автор и версия продукта": picture, product name, year, version and a link
// to the product's web page. Made for each showing.
class TFormAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAbout(QWidget *parent = nullptr);

    QLabel *LinkLabel() const { return m_link; }

private:
    QLabel *m_link;
};
