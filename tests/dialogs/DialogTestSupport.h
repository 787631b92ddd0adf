// Driving real dialogs: run them modally, type into their fields, press their buttons, and
// record the message boxes they show.
#pragma once

#include "platform/AfxMessageBox.h"
#include "platform/CDialog.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;

struct RecordedMessage {
    std::string text;
    unsigned type = 0;
};

// Records every message box instead of showing it.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::vector<RecordedMessage> m_messages;
};

// Runs dialog.DoModal() while `script` acts on the open dialog, and returns its result. A dialog
// the script leaves open is cancelled, so that a failing test cannot hang.
int RunModal(CDialog& dialog, const std::function<void()>& script);

QLineEdit* EditOf(const CDialog& dialog, int nIDC);
// Replaces the field's text by typing, as a user who selected it all first.
void TypeOver(QLineEdit* edit, const QString& text);
void PressButton(const CDialog& dialog, int nID);

// The message boxes expected after a refusal: one, with the exclamation icon.
void ExpectOneExclamation(const std::vector<RecordedMessage>& messages, const std::string& text);
// Focus on the field and its whole text selected, ready to be typed over.
void ExpectFocusedAndSelected(const CDialog& dialog, int nIDC);
