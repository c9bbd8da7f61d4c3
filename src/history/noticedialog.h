#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// What the user types for a change notice before it is made: its number,
// the change's number, the reason and the names of the signers (in the
// order of NoticeSignerRoles).
struct TNoticeAnswers
{
    QString Number;
    QString Change = QStringLiteral("1");
    QString Reason;
    QStringList Signers;
};

// The dialog "Извещение об изменении" for the item named; nothing when
// cancelled. The number is required.
std::optional<TNoticeAnswers> AskChangeNotice(QWidget *parent, const QString &itemText);
