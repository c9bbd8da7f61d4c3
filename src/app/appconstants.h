#pragma once

#include <QString>

// Names the shell shows or stores.
namespace App {

inline const QString kTitle = QStringLiteral("Tavrel");
inline const QString kVersion = QStringLiteral("1.0.0.1");
inline const QString kVersionCaption = QStringLiteral("версия");
// The data source that tools/tavrel-demo registers for the demo database.
inline const QString kDemoDataSource = QStringLiteral("Tavrel Demo");
inline const QString kHomePage = QStringLiteral("https://tavrel.example.org/");

// What the empty tree says: with a session whose database has no product,
// and without a working session.
inline const QString kNoProductsHint = QStringLiteral("Изделий нет. Создайте первое: Новое изделие");
inline const QString kNoSessionHint =
    QStringLiteral("Нет соединения с базой данных. Выберите источник данных: Сеанс → Выбрать соединение");

// "версия 1.0.0.1", the version label of the splash and the about window.
inline QString VersionLabel() { return kVersionCaption + u' ' + kVersion; }

} // namespace App
