/*
 * Runs the application inside a test process with its own settings folder and with message boxes
 * and file dialogs answered by handlers. SetUp prepares these, Start builds and initialises an
 * application, and TearDown closes it before removing the handlers. The settings helpers open a
 * new QSettings on each call instead of going through the application.
 */
#include "tests/app/AppTestSupport.h"

#include "platform/AfxMessageBox.h"
#include "platform/CFileDialog.h"
#include "platform/CSingleDocTemplate.h"

#include <QCoreApplication>

void GuiTest::SetUp() {
    ASSERT_TRUE(m_configDir.isValid());
    qputenv("XDG_CONFIG_HOME", m_configDir.path().toLocal8Bit());
    // Qt reads the variable once per process; tests that share a process follow it here.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_configDir.path());
    SetMessageBoxHandler([this](const std::string& text, unsigned) {
        m_messages.push_back(text);
        return IDOK;
    });
    // The empty optional stands for no file chosen.
    CFileDialog::SetHandlerForTesting([] { return std::optional<std::string>(); });
}

void GuiTest::TearDown() {
    // Exit comes first, so message boxes shown while closing still reach m_messages. The message
    // handler captures `this` and must be gone before the fixture is.
    Exit();
    SetMessageBoxHandler({});
    CFileDialog::SetHandlerForTesting({});
}

bool GuiTest::Start(std::initializer_list<const char*> words) {
    // A second Start in one test closes the running application but keeps the settings folder, so
    // a test can check what survives a restart.
    Exit();
    m_app = std::make_unique<COstrandApp>();
    std::vector<const char*> argv{"ostrand"};
    argv.insert(argv.end(), words.begin(), words.end());
    m_app->SetCommandLine(static_cast<int>(argv.size()), argv.data());
    const bool started = m_app->InitInstance() != FALSE;
    if (started) Frame().SetIdleUpdateInterval(0); // updates run when a test asks for them
    QCoreApplication::processEvents();
    return started;
}

void GuiTest::Exit() {
    if (!m_app) return;
    m_app->ExitInstance();
    m_app.reset();
}

CMainFrame& GuiTest::Frame() const {
    return *dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
}

COstrandDoc& GuiTest::Doc() const {
    return *dynamic_cast<COstrandDoc*>(m_app->GetDocTemplate()->GetDocument());
}

COstrandView& GuiTest::View() const {
    return *Frame().GetOstrandView();
}

std::unique_ptr<QSettings> GuiTest::OpenSettings() const {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("ostrand application"),
                                       QStringLiteral("ostrand"));
}

QString GuiTest::SettingsFile() const {
    return OpenSettings()->fileName();
}

void GuiTest::Store(const QString& key, const QString& text, const QString& group) {
    auto settings = OpenSettings();
    settings->setValue(group + "/" + key, text);
    // Writes the change to the file at once.
    settings->sync();
}

void GuiTest::Forget(const QString& key, const QString& group) {
    auto settings = OpenSettings();
    settings->remove(group + "/" + key);
    settings->sync();
}

// A missing key reads as an empty string; IsStored tells it from a key stored empty.
QString GuiTest::Stored(const QString& key, const QString& group) const {
    return OpenSettings()->value(group + "/" + key).toString();
}

bool GuiTest::IsStored(const QString& key, const QString& group) const {
    return OpenSettings()->contains(group + "/" + key);
}

QStringList GuiTest::StoredKeys(const QString& group) const {
    auto settings = OpenSettings();
    settings->beginGroup(group);
    QStringList keys = settings->childKeys();
    // Sorted so that a test can compare with a fixed list.
    keys.sort();
    return keys;
}

QStringList GuiTest::StoredGroups() const {
    return OpenSettings()->childGroups();
}
