#pragma once

// Enters the history windows into the window registry: "История изменений"
// and "Структура на момент". main() calls it before the main window exists.
void RegisterHistoryWindows();
