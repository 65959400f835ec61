#pragma once

#include <QString>

// The program's own titles and messages: the window, the settings file, the start and the end.
namespace vernoa::texts {

// The title of the program's message boxes: "ヴェルノア".
QString programTitle();

} // namespace vernoa::texts
