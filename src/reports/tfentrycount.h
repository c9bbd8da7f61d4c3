#pragma once

#include "reportwindow.h"

class QLineEdit;
class TItemChooser;

// "Количество вхождений": how many pieces of a part go into a product or an
// assembly unit, counted on the worker over every path.
class TFEntryCount : public TReportWindow
{
    Q_OBJECT
public:
    explicit TFEntryCount(QWidget *parent = nullptr);

    TItemChooser *Parents() const { return m_parents; }
    TItemChooser *Childs() const { return m_childs; }
    // The result box ceCount.
    QLineEdit *Count() const { return m_count; }

protected:
    TWalk PrepareWalk() override;
    void Initialise() override;

private:
    TItemChooser *m_parents;
    TItemChooser *m_childs;
    QLineEdit *m_count;
};
