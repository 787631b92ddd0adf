#include "platform/CWinApp.h"

#include "platform/AfxIds.h"
#include "platform/AfxMessageBox.h"
#include "platform/CDocument.h"
#include "platform/CFileDialog.h"
#include "platform/CFrameWnd.h"
#include "platform/CRecentFileList.h"
#include "platform/CSingleDocTemplate.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include <charconv>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

CWinApp* g_app = nullptr;

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

QString KeyOf(const std::string& section, const std::string& entry) {
    return ToQString(section) + QLatin1Char('/') + ToQString(entry);
}

// A stored integer is its decimal digits with an optional minus sign, like a 32-bit registry
// number: values up to 2^32 - 1 read back as the signed number with the same bits.
std::optional<int> ParseStoredInt(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value, 10);
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return static_cast<int>(static_cast<uint32_t>(value));
}

// Which file a name stands for. Every write that reaches the settings file puts a new file in
// place under its name (written beside it, then renamed over it), so an unchanged identity after a
// write means the write did not happen.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino};
}

// Qt guards a write of the settings with a lock file beside them, which it creates empty, locks at
// once and then fills with its owner's process number. A process killed before filling it leaves
// an empty file that Qt takes for a live lock for half a minute, and the next write waits that
// long. An empty lock file that nobody holds locked is such a leftover and goes.
void RemoveAbandonedLock(const QString& lockPath) {
    const QByteArray path = QFile::encodeName(lockPath);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) return;
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat held {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && held.st_size == 0 &&
        held.st_ino == st.st_ino && held.st_dev == st.st_dev)
        ::unlink(path.constData());
    ::close(fd);
}

} // namespace

struct CWinApp::Settings {
    Settings(const std::string& key, const std::string& profile)
        : store(QSettings::IniFormat, QSettings::UserScope, ToQString(key), ToQString(profile)) {
        // A write is a complete new file renamed over the old one, never the old file rewritten
        // in place: a crash or a kill in the middle leaves the previous settings or the new ones.
        // Where that cannot be done (a read-only folder), the write fails instead.
        store.setAtomicSyncRequired(true);
    }
    QSettings store;
};

CWinApp* AfxGetApp() {
    return g_app;
}

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName), m_pszProfileName(appName) {
    g_app = this;
}

CWinApp::~CWinApp() {
    m_pDocTemplate.reset();
    if (g_app == this) g_app = nullptr;
}

int CWinApp::ExitInstance() {
    if (m_pDocTemplate) {
        m_pDocTemplate->CloseAllDocuments();
        m_pDocTemplate->DestroyAll();
    }
    if (m_pRecentFileList) m_pRecentFileList->WriteList(*this);
    return 0;
}

void CWinApp::SetRegistryKey(const std::string& key) {
    m_pszRegistryKey = key;
    m_settings = std::make_unique<Settings>(key, m_pszProfileName);
}

std::string CWinApp::GetProfileFileName() const {
    return m_settings ? m_settings->store.fileName().toStdString() : std::string();
}

std::string CWinApp::ProfileFileNameFor(const std::string& key, const std::string& profile) {
    return Settings(key, profile).store.fileName().toStdString();
}

int CWinApp::GetProfileInt(const std::string& section, const std::string& entry,
                           int nDefault) const {
    if (!m_settings) return nDefault;
    const QVariant value = m_settings->store.value(KeyOf(section, entry));
    if (value.typeId() != QMetaType::QString) return nDefault;
    return ParseStoredInt(value.toString()).value_or(nDefault);
}

std::string CWinApp::GetProfileString(const std::string& section, const std::string& entry,
                                      const std::string& strDefault) const {
    if (!m_settings) return strDefault;
    const QVariant value = m_settings->store.value(KeyOf(section, entry));
    if (value.typeId() != QMetaType::QString) return strDefault;
    return value.toString().toStdString();
}

BOOL CWinApp::WriteProfileInt(const std::string& section, const std::string& entry, int nValue) {
    if (!m_settings) return FALSE;
    m_settings->store.setValue(KeyOf(section, entry), QString::number(nValue));
    return SyncSettings();
}

BOOL CWinApp::WriteProfileString(const std::string& section, const std::string& entry,
                                 const std::string& value) {
    if (!m_settings) return FALSE;
    m_settings->store.setValue(KeyOf(section, entry), ToQString(value));
    return SyncSettings();
}

void CWinApp::RemoveProfileValue(const std::string& section, const std::string& entry) {
    if (!m_settings || !m_settings->store.contains(KeyOf(section, entry))) return;
    m_settings->store.remove(KeyOf(section, entry));
    SyncSettings();
}

BOOL CWinApp::SyncSettings() {
    QSettings& store = m_settings->store;
    const QString path = store.fileName();
    RemoveAbandonedLock(path + QStringLiteral(".lock"));
    RemoveAbandonedLock(path + QStringLiteral(".lock.rmlock"));
    const FileIdentity before = IdentityOf(path);
    store.sync();
    // The status only ever records the first problem (a line it could not parse is one, and does
    // not stop the write), so the file itself tells whether this write reached it.
    const bool written = store.status() != QSettings::AccessError && IdentityOf(path) != before;
    if (store.status() != QSettings::NoError) {
        // A fresh object on the same file reports the next write's own result; the values not yet
        // written stay pending in the file's shared state and go with the next write.
        auto fresh = std::make_unique<Settings>(m_pszRegistryKey, m_pszProfileName);
        m_settings.swap(fresh);
    }
    if (!written) ReportSettingsNotSaved(path.toStdString());
    return written ? TRUE : FALSE;
}

void CWinApp::ReportSettingsNotSaved(const std::string& path) {
    // Once per run: every later change fails the same way, and the values stay in use for this
    // run; the file keeps what it held.
    if (m_bSettingsFailureReported) return;
    m_bSettingsFailureReported = true;
    AfxMessageBox("The settings cannot be saved to " + path +
                      ". The viewer goes on with the values in use, but they will not be kept "
                      "for the next run. Check that the file and its folder can be written.",
                  MB_OK | MB_ICONEXCLAMATION);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
    m_pRecentFileList =
        std::make_unique<CRecentFileList>("Recent File List", "File%d", static_cast<int>(nMaxMRU));
    m_pRecentFileList->ReadList(*this);
}

// The list is written the moment it changes, as every other setting is: a viewer that is killed
// or crashes keeps the files opened before.
void CWinApp::AddToRecentFileList(const std::string& path) {
    if (!m_pRecentFileList) return;
    m_pRecentFileList->Add(path);
    m_pRecentFileList->WriteList(*this);
}

void CWinApp::SetCommandLine(int argc, const char* const* argv) {
    m_args.assign(argv, argv + argc);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const {
    std::vector<const char*> argv;
    for (const std::string& arg : m_args)
        argv.push_back(arg.c_str());
    ::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), info);
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo&) {
    OnFileNew();
    return m_pMainWnd ? TRUE : FALSE;
}

void CWinApp::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate) {
    m_pDocTemplate = std::move(docTemplate);
}

CDocument* CWinApp::OpenDocumentFile(const std::string& path, BOOL bAddToMRU) {
    return m_pDocTemplate ? m_pDocTemplate->OpenDocumentFile(path.c_str(), bAddToMRU) : nullptr;
}

void CWinApp::CloseAllDocuments() {
    if (m_pDocTemplate) m_pDocTemplate->CloseAllDocuments();
}

void CWinApp::EndMessageLoop() {
    QCoreApplication::quit();
}

void CWinApp::OnFileNew() {
    if (m_pDocTemplate) m_pDocTemplate->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
    CFileDialog dialog(TRUE);
    if (dialog.DoModal() != IDOK) return;
    OpenDocumentFile(dialog.GetPathName());
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd) m_pMainWnd->Close();
}

void CWinApp::OnOpenRecentFile(UINT nID) {
    if (!m_pRecentFileList || nID < ID_FILE_MRU_FILE1) return;
    const int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    if (index >= m_pRecentFileList->GetCount()) return;
    const std::string path = (*m_pRecentFileList)[index];
    if (OpenDocumentFile(path)) return;
    m_pRecentFileList->Remove(index);
    m_pRecentFileList->WriteList(*this);
}
