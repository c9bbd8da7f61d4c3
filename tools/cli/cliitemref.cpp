/*
 * Converts between an item reference and its text, a table name and a number joined by a colon.
 * Parsing accepts only the kinds the caller allows and answers anything else with ECliUsage.
 */
#include "cliitemref.h"

#include "clicommand.h"

#include <QStringList>

#include <algorithm>

QString TCliItemRef::text() const
{
    return Schema::TableName(kind) + u':' + QString::number(id);
}

TCliItemRef ParseItemRef(const QString &option, const QString &text, const QList<TItemKind> &allowed)
{
    QStringList names;
    for (TItemKind kind : allowed)
        names.append(Schema::TableName(kind));
    // Shared by the checks below, so each refusal names the option, the text and the allowed
    // kinds.
    const auto refuse = [&] {
        return ECliUsage(QStringLiteral("--%1: «%2» — не ВИД:ID, где ВИД — одно из %3, а ID — целое положительное число")
                             .arg(option, text, names.join(QStringLiteral(", "))));
    };

    // The first colon splits the text; a second one, as in KIND:5:6, lands among the digits and is
    // refused there.
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        throw refuse();
    const std::optional<TItemKind> kind = Schema::KindFromTableName(QStringView(text).left(colon));
    if (!kind || !allowed.contains(*kind))
        throw refuse();
    // Only plain digits: no sign, blanks or a leading "+".
    const QStringView digits = QStringView(text).mid(colon + 1);
    const bool plain = !digits.isEmpty()
        && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // toInt clears ok when the number does not fit an int, e.g. 2147483648. Leading zeros pass, so
    // 007 gives 7, while 0 is refused.
    bool ok = false;
    const int id = plain ? digits.toInt(&ok) : 0;
    if (!ok || id <= 0)
        throw refuse();
    return {*kind, id};
}
