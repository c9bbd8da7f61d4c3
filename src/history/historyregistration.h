#pragma once

// Enters the history windows into the window registry: "История изменений"
// "Структура на момент" and "Сравнение структур". main() calls it before the main window exists.
void RegisterHistoryWindows();
