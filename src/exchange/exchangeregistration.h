#pragma once

// Enters "Экспорт структуры…", "Импорт структуры…" and "Собрать комплект…"
// into the window registry.
void RegisterExchangeWindows();
