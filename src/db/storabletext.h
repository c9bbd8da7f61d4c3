#pragma once

#include "odbcerror.h"

#include <QString>
#include <QStringView>

// Text that cannot reach a database as it is is refused before it enters a
// statement, as a literal or as a bound value: NUL, where the drivers end a
// text, and a half of a surrogate pair standing alone (no valid UTF-16),
// whose conversion in psqlODBC swallows the character after it, a closing
// quote included.

class ETextRefused : public EODBCException
{
public:
    using EODBCException::EODBCException;
};

// What keeps the text from being stored ("знак с кодом 0", "непарная
// половина суррогатной пары U+D800"); empty when it can be stored.
QString UnstorableTextReason(QStringView text);

// Raises ETextRefused when the text cannot be stored; the message names the
// field when one is given.
void CheckStorableText(QStringView text, const QString &field = QString());
