// The description a dialog is built from: caption, size and controls in dialog units.
#pragma once

#include "platform/DialogUnits.h"

#include <string>
#include <utility>
#include <vector>

// The id of controls that are never looked up, such as labels.
inline constexpr int IDC_STATIC = -1;

enum class DialogControlKind {
    Edit, // bordered single-line field, scrolls horizontally as text is typed
    PushButton,
    DefPushButton, // the button that Enter presses
    Static,        // left-aligned label; ampersands are shown as typed
    DropListCombo, // a list to choose from, no typing
};

struct DialogControl {
    DialogControlKind kind = DialogControlKind::Static;
    int id = IDC_STATIC;
    std::string text;
    // For a drop-down list, the height includes the opened list.
    DialogRect rect;
    // Labels wrap long lines at word boundaries unless told not to.
    bool noWordWrap = false;
    // The entries of a drop-down list, in order.
    std::vector<std::string> items;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    // Size of the area inside the window frame.
    int cx = 0;
    int cy = 0;
    // In template order, which is also the tab order.
    std::vector<DialogControl> controls;
};

// One maker per kind of control, so that a template reads like a list of its controls.
inline DialogControl EditText(int id, DialogRect rect) {
    return {DialogControlKind::Edit, id, {}, rect, false, {}};
}
inline DialogControl DefPushButton(int id, std::string text, DialogRect rect) {
    return {DialogControlKind::DefPushButton, id, std::move(text), rect, false, {}};
}
inline DialogControl PushButton(int id, std::string text, DialogRect rect) {
    return {DialogControlKind::PushButton, id, std::move(text), rect, false, {}};
}
inline DialogControl LText(std::string text, DialogRect rect) {
    return {DialogControlKind::Static, IDC_STATIC, std::move(text), rect, false, {}};
}
inline DialogControl LTextNoWordWrap(std::string text, DialogRect rect) {
    return {DialogControlKind::Static, IDC_STATIC, std::move(text), rect, true, {}};
}
inline DialogControl DropList(int id, DialogRect rect, std::vector<std::string> items) {
    return {DialogControlKind::DropListCombo, id, {}, rect, false, std::move(items)};
}
