// The one table of the viewer's commands: it builds the menu, the accelerator keys, the toolbar
// and the status-bar prompts and tooltips, and routes each command to its handler.
#pragma once

#include "platform/Types.h"

#include <span>

class CCmdUI;
class CMainFrame;
class COstrandApp;
class COstrandDoc;
class COstrandView;

// The objects a command may be handled by.
struct CommandTargets {
    CMainFrame* frame = nullptr;
    COstrandView* view = nullptr;
    COstrandDoc* doc = nullptr;
    COstrandApp* app = nullptr;
};

using CommandHandler = void (*)(const CommandTargets& targets, UINT nID);
using UpdateHandler = void (*)(const CommandTargets& targets, CCmdUI* pCmdUI);

enum class RowKind {
    Command,
    Separator,
    RecentFiles, // the place of the recent-file entries, which replace it while there are any
};

// Virtual keys match the key with exactly the modifiers listed; a character matches the typed
// character however it is typed.
enum class KeyKind { None, VirtualKey, Character };

struct AccelKey {
    KeyKind kind = KeyKind::None;
    const char* text = nullptr;        // "Ctrl+O", "Space", "Left", "."
    const char* alternative = nullptr; // a second key for the same command, or null
};

struct CommandRow {
    RowKind kind = RowKind::Command;
    const char* menu = nullptr;    // top-level menu, "&File"
    const char* submenu = nullptr; // submenu of that menu, or null
    const char* text = nullptr;    // item text with its mnemonic; a tab starts the key shown
    UINT nID = 0;
    AccelKey key;
    int toolbarSlot = 0;              // slot from the left, separators counted; 0 for no button
    const char* prompt = nullptr;     // message-pane text while the item is highlighted
    const char* tooltip = nullptr;    // the button's tooltip
    CommandHandler handler = nullptr; // null while the command is not built: it is disabled
    UpdateHandler update = nullptr;   // null: enabled exactly when there is a handler
};

// The rows in menu order.
std::span<const CommandRow> GetCommandTable();
// The row of command nID; every recent-file entry maps to the RecentFiles row. Null if none.
const CommandRow* FindCommand(UINT nID);
// The highest toolbar slot; unused slots up to it are separators.
int GetToolbarSlotCount();
