// Dropping files onto a window as a file manager does: the drag-and-drop protocol of X (XDND),
// spoken by a client of its own, so the viewer receives a drop from another program.
#pragma once

#include <string>
#include <vector>

// Drops `files` (absolute paths) onto the X window `target` at the root position (x, y) of
// `display`. Returns an empty string on success, else what went wrong.
std::string DropFiles(const std::string& display, unsigned long target, int x, int y,
                      const std::vector<std::string>& files);
