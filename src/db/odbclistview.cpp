#include "odbclistview.h"

#include "odbcexptinfoform.h"
#include "odbclistrows.h"
#include "odbcstatement.h"

#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>

TODBCListView::TODBCListView(QWidget *parent) : QTreeWidget(parent)
{
    resize(250, 150);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setHeaderHidden(false);
    header()->setSectionsClickable(false);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // The selection stays visible when the list loses focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
}

TODBCListView::~TODBCListView()
{
    m_terminated = true;
}

void TODBCListView::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, this);
    box.exec();
}

void TODBCListView::removeRows()
{
    scrollToTop();
    clear();
}

bool TODBCListView::checks(const TLendConnection &lend)
{
    if (!lend && !m_connection) {
        showMessage(QStringLiteral("Не привязан OdbcConnection. Не могу выполнить запрос."));
        return false;
    }
    if (m_columns.isEmpty()) {
        showMessage(QStringLiteral("Не указаны колонки запроса. Не могу выполнить запрос."));
        return false;
    }
    return true;
}

bool TODBCListView::Query(const QString &text, const TLendConnection &lend, const TGiveBackConnection &giveBack)
{
    if (!checks(lend))
        return false;
    removeRows();
    m_remembered = true;
    m_lastText = text;
    m_lastLend = lend;
    m_lastGiveBack = giveBack;
    return read(text, lend, giveBack);
}

bool TODBCListView::AddQuery(const QString &text, const TLendConnection &lend, const TGiveBackConnection &giveBack)
{
    if (!checks(lend))
        return false;
    return read(text, lend, giveBack);
}

bool TODBCListView::Requery()
{
    if (!m_remembered) {
        removeRows();
        return true;
    }
    // Copies: a handler may start another Query while this one reads.
    const QString text = m_lastText;
    const TLendConnection lend = m_lastLend;
    const TGiveBackConnection giveBack = m_lastGiveBack;
    return Query(text, lend, giveBack);
}

bool TODBCListView::UpdateQuery()
{
    try {
        const QString text = m_query.join(u' ').trimmed();
        if (!text.isEmpty() && m_connection && m_active)
            return Query(text);
    } catch (const EODBCException &error) {
        showMessage(error.message());
    } catch (const std::exception &error) {
        showMessage(QString::fromLocal8Bit(error.what()));
    }
    return true;
}

bool TODBCListView::read(const QString &text, const TLendConnection &lend, const TGiveBackConnection &giveBack)
{
    // A handler run while events are processed may free the list.
    const QPointer<TODBCListView> self(this);
    auto statement = std::make_unique<TODBCStatement>();
    const auto cleanUp = [&] {
        if (self) {
            unsetCursor();
            m_terminated = true;
        }
        try {
            statement->Close();
        } catch (const EODBCException &) {
            // The connection is given back in any case.
        }
        // Detached before it is given back: a pooled connection goes on to
        // another borrower.
        TODBCConnection *connection = statement->ODBCConnection();
        statement->setODBCConnection(nullptr);
        if (lend && giveBack && connection)
            giveBack(connection);
        statement.reset();
    };
    try {
        statement->OpenQuery(text, lend ? lend(cuDontUse) : m_connection.data());
        m_terminated = false;
        QCoreApplication::processEvents();
        if (self)
            setCursor(Qt::BusyCursor);
        while (self && !m_terminated && statement->FetchRow()) {
            auto *item = new QTreeWidgetItem(this);
            const QStringList texts = ListRowTexts(*statement, m_columns, columnCount());
            for (int i = 0; i < texts.size(); ++i)
                item->setText(i, texts.at(i));
            if (OnReadItem)
                OnReadItem(this, item, statement.get());
            if (self && m_byItem)
                QCoreApplication::processEvents();
        }
    } catch (const EODBCError &error) {
        cleanUp();
        ShowODBCInfo(QString(), QString(), &error, 0, ikError, self.data());
        return false;
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
    return true;
}

void TODBCListView::setOdbcConnection(TODBCConnection *connection)
{
    removeRows();
    m_connection = connection;
    UpdateQuery();
}

void TODBCListView::setOdbcColumns(const QStringList &columns)
{
    removeRows();
    m_columns = columns;
}

void TODBCListView::setOdbcQuery(const QStringList &lines)
{
    m_query = lines;
    UpdateQuery();
}

void TODBCListView::setActive(bool value)
{
    m_active = value;
    UpdateQuery();
}
