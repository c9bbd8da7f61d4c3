/*
 * Lists the ODBC data sources with the source name as entry text and its driver as entry data, so
 * the selection gives both without another lookup. The tooltip follows the selection through
 * updateHint. Filters and the default name are only stored by their setters and take effect at the
 * next fill.
 */
#include "dsncombobox.h"

#include "datasources.h"

#include <QAbstractItemView>

TDSNComboBox::TDSNComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this, &TDSNComboBox::updateHint);
}

QString TDSNComboBox::DSN() const
{
    return currentIndex() < 0 ? QString() : currentText();
}

QString TDSNComboBox::Driver() const
{
    return currentIndex() < 0 ? QString() : currentData().toString();
}

void TDSNComboBox::setDSN(const QString &name)
{
    const int index = findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        setCurrentIndex(index);
    updateHint();
}

void TDSNComboBox::updateHint()
{
    setToolTip(Driver());
}

void TDSNComboBox::FillDataSources()
{
    clear();
    int width = 10;
    // Shared by the normal end and the error path, so a failed listing still gets its width,
    // selection and hint before the exception goes on.
    const auto finish = [&] {
        view()->setMinimumWidth(width);
        if (!m_default.isEmpty())
            setDSN(m_default);
        if (count() > 0 && currentIndex() < 0)
            setCurrentIndex(0);
        updateHint();
    };
    try {
        for (const TDataSource &source : ODBCDataSources()) {
            if (!DriverPassesFilter(source.Driver, m_filter, m_caseSensitive))
                continue;
            if (m_supportedOnly && !IsSupportedDriver(source.Driver))
                continue;
            width = qMax(width, fontMetrics().horizontalAdvance(source.Name + QLatin1String("WW")));
            addItem(source.Name, source.Driver);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
