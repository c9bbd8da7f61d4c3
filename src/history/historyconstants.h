#pragma once

#include <QString>

// The aliases of the history windows.
inline const QString kHistoryAlias = QStringLiteral("История изменений");
inline const QString kPastStructureAlias = QStringLiteral("Структура на момент");
inline const QString kCompareAlias = QStringLiteral("Сравнение структур");
