#include "windowregistry.h"

#include "childwindowlayout.h"

#include "model/izd.h"
#include "model/windowmessages.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace {

// Built on first use, so a registration works at whatever point of program start it runs.
std::map<QString, TAliasTavrelForm> &registry()
{
    static std::map<QString, TAliasTavrelForm> entries;
    return entries;
}

// The QPointer turns null when the area is destroyed; later child forms then open as windows of
// their own.
QPointer<QMdiArea> &childArea()
{
    static QPointer<QMdiArea> area;
    return area;
}

void showUnknownAlias(const QString &alias, QWidget *caller)
{
    QMessageBox::information(caller ? caller->window() : nullptr, QApplication::applicationName(),
                             UnknownAliasText(alias));
}

TUnknownAliasNotice &unknownAliasNotice()
{
    static TUnknownAliasNotice notice = showUnknownAlias;
    return notice;
}

// The last child window opened before `frame` that is shown in its place.
std::optional<QRect> lastChildRect(QMdiArea *area, const QMdiSubWindow *frame)
{
    const QList<QMdiSubWindow *> frames = area->subWindowList(QMdiArea::CreationOrder);
    for (auto it = frames.crbegin(); it != frames.crend(); ++it)
        if (*it != frame && (*it)->isVisible() && !(*it)->isMinimized() && !(*it)->isMaximized())
            return (*it)->geometry();
    return std::nullopt;
}

void showAsChild(TRForm *form)
{
    if (QMdiArea *area = childArea()) {
        // A form that gave itself a size keeps it inside the frame (the frame
        // would take the form's size hint instead), as far as the area holds it.
        const QSize wanted = form->testAttribute(Qt::WA_Resized) ? form->size() : QSize();
        QMdiSubWindow *frame = area->addSubWindow(form); // frees itself (and the form) when closed
        TRForm::LocalizeSystemMenu(frame);
        // Wholly inside the area, cascading from the last window opened;
        // placed before it shows, so that a form that places itself when
        // shown has the last word.
        frame->ensurePolished(); // its margins hold the title bar and borders from here on
        const QMargins margins = frame->contentsMargins();
        const QSize borders(margins.left() + margins.right(), margins.top() + margins.bottom());
        const QSize size = wanted.isValid() ? wanted + borders : frame->sizeHint();
        const int step = std::max(frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame), 16);
        QRect place = PlacedChildRect(area->viewport()->rect(), size, lastChildRect(area, frame), step);
        const QSize smallest = frame->minimumSizeHint();
        if (place.width() < smallest.width() || place.height() < smallest.height()) {
            // Cannot be made that small: from the top left corner, the
            // area's scroll bars reach the rest.
            place = QRect(area->viewport()->rect().topLeft(), place.size().expandedTo(smallest));
        }
        frame->setGeometry(place);
        frame->show();
        form->show();
    } else {
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    }
}

bool showModal(TRForm *form, const TResultCallback &callback)
{
    // Frees the form on each way out, exceptions included; the callback runs while the form still
    // exists.
    std::unique_ptr<TRForm> owned(form);
    // Qt applies modality to a window only when it is next shown, so a form already made visible
    // is hidden before exec().
    form->hide();
    const int result = form->exec();
    if (!IsAcceptedResult(result))
        return false;
    if (callback && form->ResultCount() > 0)
        callback(*form->Results());
    return true;
}

} // namespace

void RegisterTavrelForm(const TAliasTavrelForm &entry, const QString &aliases)
{
    // "A;;B; C" enters the keys "A", "B" and " C".
    for (const QString &alias : aliases.split(u';'))
        if (!alias.isEmpty())
            registry()[alias] = entry;
}

const TAliasTavrelForm *FindTavrelForm(const QString &alias)
{
    // The pointer leads into the map: adding other aliases keeps it valid, registering the same
    // alias changes the entry behind it, and ClearTavrelForms() ends its life.
    const auto found = registry().find(alias);
    return found == registry().end() ? nullptr : &found->second;
}

QStringList RegisteredAliases()
{
    QStringList aliases;
    for (const auto &entry : registry())
        aliases.append(entry.first);
    return aliases;
}

bool OpenTavrelForm(const QString &alias, const TFormParams *params, const TTreeNodeValue *node, const TResultCallback &callback,
                    QWidget *caller)
{
    // Number texts are written and read in the C locale everywhere, so the
    // decimal separator needs no switching here.
    const TAliasTavrelForm *entry = FindTavrelForm(alias);
    if (!entry) {
        if (const TUnknownAliasNotice &notice = unknownAliasNotice())
            notice(alias, caller);
        return false;
    }
    const TAliasTavrelForm cls = *entry; // a copy: opening may register further classes
    const TShowDecision decision = cls.ShowMode ? cls.ShowMode(callback) : TRForm::ShowMode(callback);
    if (!decision.Allowed)
        return false;
    if (decision.Mode == smNothing)
        return true;

    TRForm::SetPending(alias, params, node);
    TRForm *form = nullptr;
    try {
        form = cls.Create(nullptr);
    } catch (...) {
        TRForm::SetPending(QString(), nullptr, nullptr);
        throw;
    }
    switch (decision.Mode) {
    case smCreated:
        return true;
    case smModal:
        return showModal(form, callback);
    default:
        showAsChild(form);
        return false;
    }
}

void SetChildWindowArea(QMdiArea *area)
{
    childArea() = area;
}

QMdiArea *ChildWindowArea()
{
    return childArea();
}

void SetUnknownAliasNotice(TUnknownAliasNotice notice)
{
    unknownAliasNotice() = std::move(notice);
}

QString UnknownAliasText(const QString &alias)
{
    return QStringLiteral("Окно «%1» в этой версии программы ещё не подключено.").arg(alias.trimmed());
}

void ClearTavrelForms()
{
    registry().clear();
}

void ShowItemInTree(const TIzd &item)
{
    if (QObject *main = MainWindow()) {
        TMessageEvent show(Msg::ShowInTree, 0, PointerParam(&item));
        QCoreApplication::sendEvent(main, &show);
    }
}
