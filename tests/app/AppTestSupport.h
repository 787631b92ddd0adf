// A test fixture that starts the viewer as the program does, with a settings folder of its own.
#pragma once

#include "app/OstrandApp.h"
#include "document/OstrandDoc.h"
#include "window/MainFrame.h"
#include "window/OstrandView.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

inline const QString kSection = QStringLiteral("ostrand application");

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the application with `words` after the program's name, as `ostrand words...`.
    // Returns the result of InitInstance.
    bool Start(std::initializer_list<const char*> words = {});
    // Runs the exit steps and destroys the application.
    void Exit();

    COstrandApp& App() const { return *m_app; }
    CMainFrame& Frame() const;
    COstrandDoc& Doc() const;
    COstrandView& View() const;

    // Lets the window be sized narrower than its menu bar and toolbar need, which it never is by
    // itself: for tests of the view's own arithmetic at such small client areas.
    void AllowNarrowWindow() const { Frame().setMinimumWidth(0); }
    // The view's width never falls below the window's narrowest client area.
    QSize AtLeastBarsWide(QSize view) const { return view.expandedTo({Frame().minimumWidth(), 0}); }

    // The settings file as the program leaves it, read afresh.
    QString SettingsFile() const;
    void Store(const QString& key, const QString& text, const QString& group = kSection);
    void Forget(const QString& key, const QString& group = kSection);
    QString Stored(const QString& key, const QString& group = kSection) const;
    bool IsStored(const QString& key, const QString& group = kSection) const;
    QStringList StoredKeys(const QString& group = kSection) const;
    QStringList StoredGroups() const;

    QTemporaryDir m_configDir;
    std::vector<std::string> m_messages; // every message box shown, in order
    std::unique_ptr<COstrandApp> m_app;

private:
    std::unique_ptr<QSettings> OpenSettings() const;
};
