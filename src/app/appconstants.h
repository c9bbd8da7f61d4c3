#pragma once

#include <QString>

// Names the shell shows or stores.
namespace App {

inline const QString kTitle = QStringLiteral("Tavrel");
inline const QString kVersion = QStringLiteral("1.0.0.1");
inline const QString kVersionCaption = QStringLiteral("версия");
// The data source that tools/tavrel-demo registers for the demo database.
inline const QString kDemoDataSource = QStringLiteral("Tavrel Demo");

// What the empty tree says: with a session whose database has no product,
// and without a working session.
inline const QString kNoProductsHint = QStringLiteral("Изделий нет. Создайте первое: Новое изделие");
inline const QString kNoSessionHint =
    QStringLiteral("Нет соединения с базой данных. Выберите источник данных: Сеанс → Выбрать соединение");

// The status bar's count of the products in the tree.
inline QString ProductCountText(int count)
{
    return QStringLiteral("Изделий: %1").arg(count);
}

// "Открыть папку" with no program to show folders.
inline QString FolderNotShownText(const QString &folder)
{
    return QStringLiteral("Не удалось открыть папку %1: в системе нет программы, которая показывает папки "
                          "(xdg-open).")
        .arg(folder);
}

// A link to a file with no program to show it.
inline QString FileNotShownText(const QString &file)
{
    return QStringLiteral("Не удалось открыть файл %1: в системе нет программы, которая его показывает "
                          "(xdg-open).")
        .arg(file);
}

// A drop whose item is no longer in the database.
inline QString DroppedItemGoneText(int id)
{
    return QStringLiteral("Перетаскиваемый элемент (код %1) не найден в базе данных: возможно, его уже удалили. "
                          "Ничего не добавлено.")
        .arg(id);
}

// "версия 1.0.0.1", the version label of the splash and the about window.
inline QString VersionLabel() { return kVersionCaption + u' ' + kVersion; }

} // namespace App
