// Message boxes with an OK button and the application's name as title.
#pragma once

#include <functional>
#include <string>

inline constexpr unsigned MB_OK = 0x0000;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x0030;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Shows `text` modally and returns the button pressed.
int AfxMessageBox(const std::string& text, unsigned type = MB_OK, unsigned helpId = 0);

// Tests replace the box with a recorder; an empty function shows real boxes again.
using MessageBoxHandler = std::function<int(const std::string& text, unsigned type)>;
void SetMessageBoxHandler(MessageBoxHandler handler);
