#include "rform.h"

#include "superthread.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace {

// What the registry hands to the next window it creates.
struct TPending
{
    QString alias;
    std::optional<TFormParams> params;
    std::optional<TTreeNodeValue> node;
};

TPending &pending()
{
    static TPending value;
    return value;
}

} // namespace

void TRForm::SetPending(const QString &alias, const TFormParams *params, const TTreeNodeValue *node)
{
    TPending &p = pending();
    p.alias = alias;
    p.params = params ? std::optional<TFormParams>(*params) : std::nullopt;
    p.node = node ? std::optional<TTreeNodeValue>(*node) : std::nullopt;
}

TRForm::TRForm(QWidget *parent) : QDialog(parent)
{
    TPending &p = pending();
    m_alias = std::move(p.alias);
    m_params = std::move(p.params);
    m_node = std::move(p.node);
    p = TPending();
    setWindowTitle(m_alias);
}

// The workers go first, while the window is still whole: freeing one waits
// for its procedure and gives the window its own close question back, which
// ~QWidget's freeing of the children would write into a destroyed window.
TRForm::~TRForm()
{
    qDeleteAll(findChildren<TSuperThread *>(Qt::FindDirectChildrenOnly));
}

TShowDecision TRForm::ShowMode(const TResultCallback &)
{
    return {true, smChild};
}

int TRForm::IntParam(const QString &name) const
{
    if (!m_params)
        return -1;
    const std::optional<QString> value = ParamValue(*m_params, name);
    if (!value)
        return -1;
    bool ok = false;
    const int number = value->trimmed().toInt(&ok);
    return ok ? number : -1;
}

QString TRForm::StrParam(const QString &name) const
{
    if (!m_params)
        return QString();
    return ParamValue(*m_params, name).value_or(QString());
}

void TRForm::SetResult(int index, const QString &text)
{
    if (index < 0)
        return;
    if (!m_results)
        m_results.emplace();
    while (m_results->size() <= index)
        m_results->append(QString());
    (*m_results)[index] = text;
}

QMdiSubWindow *TRForm::SubWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

void TRForm::CloseWindow()
{
    if (QMdiSubWindow *frame = SubWindow())
        frame->close();
    else
        close();
}

void TRForm::done(int result)
{
    // A child window closes its frame; the frame's close asks this window
    // (closeEvent) and comes back here with m_closing set.
    if (QMdiSubWindow *frame = SubWindow(); frame && !m_closing) {
        setResult(result);
        frame->close();
        return;
    }
    QDialog::done(result);
}

void TRForm::closeEvent(QCloseEvent *event)
{
    if (OnCloseQuery && !OnCloseQuery()) {
        event->ignore();
        return;
    }
    m_closing = true;
    QDialog::closeEvent(event);
    if (!event->isAccepted())
        m_closing = false;
}

void TRForm::LocalizeSystemMenu(QMdiSubWindow *subWindow)
{
    QMenu *menu = subWindow ? subWindow->systemMenu() : nullptr;
    if (!menu)
        return;
    // Qt's order: restore, move, size, minimise, maximise, stay on top,
    // separator, close.
    QList<QAction *> actions = menu->actions();
    if (actions.size() < 8)
        return;
    const QString texts[] = {QStringLiteral("&Восстановить"), QStringLiteral("&Переместить"),
                             QStringLiteral("Раз&мер"), QStringLiteral("&Свернуть"), QStringLiteral("&Увеличить")};
    for (int i = 0; i < 5; ++i)
        actions[i]->setText(texts[i]);
    menu->removeAction(actions[5]);
    // The texts carry their keys; the menu does not show them a second time.
    actions[7]->setText(QStringLiteral("&Закрыть         Ctrl+F4"));
    actions[7]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    actions[7]->setShortcutVisibleInContextMenu(false);
    menu->addSeparator();
    QAction *next = menu->addAction(QStringLiteral("&Следующее         Ctrl+F6"));
    next->setShortcutVisibleInContextMenu(false);
    QObject::connect(next, &QAction::triggered, subWindow, [subWindow] {
        if (QMdiArea *area = subWindow->mdiArea())
            area->activateNextSubWindow();
    });
}
