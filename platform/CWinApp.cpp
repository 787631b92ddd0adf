#include "platform/CWinApp.h"

#include "platform/AfxIds.h"
#include "platform/AfxMessageBox.h"
#include "platform/CDocument.h"
#include "platform/CFileDialog.h"
#include "platform/CFrameWnd.h"
#include "platform/CRecentFileList.h"
#include "platform/CSingleDocTemplate.h"
#include "platform/SettingsFile.h"
#include "platform/SettingsLock.h"
#include "platform/TextOfBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <charconv>
#include <fcntl.h>
#include <limits>
#include <map>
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

// A value is stored as text when it is UTF-8, which QSettings holds exactly. Other bytes (a file
// name in Latin-1) would come back with U+FFFD in their place and name no file; they are stored
// as QSettings's own byte array, "@ByteArray(...)" with \xNN for such bytes, which reads back
// exactly. Text stored by earlier versions is read as it always was.
QVariant StoredValueOf(const std::string& value) {
    if (SurvivesText(value)) return ToQString(value);
    return QByteArray(value.data(), static_cast<qsizetype>(value.size()));
}

// Only the byte arrays StoredValueOf writes are values: one that holds UTF-8 was never written so,
// and reads as the wrong type, as every byte array did before.
std::optional<std::string> ValueOfStored(const QVariant& stored) {
    if (stored.typeId() == QMetaType::QString) return stored.toString().toStdString();
    if (stored.typeId() != QMetaType::QByteArray) return std::nullopt; // a list, a rectangle...
    const std::string bytes = stored.toByteArray().toStdString();
    if (StoredValueOf(bytes).typeId() != QMetaType::QByteArray) return std::nullopt;
    return bytes;
}

// A stored integer is its decimal digits with an optional minus sign, like a 32-bit registry
// number: values up to 2^32 - 1 read back as the signed number with the same bits.
std::optional<int> ParseStoredInt(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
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

// QSettings tells where a file of its lies only by reading that file, which must be checked
// first. A name that no file has gives the folder without touching anything.
QString SettingsFilePath(const std::string& key, const std::string& profile) {
    const QString probe =
        QStringLiteral(".ostrand-folder-probe-%1").arg(QCoreApplication::applicationPid());
    const QSettings probeSettings(QSettings::IniFormat, QSettings::UserScope, probe, probe);
    const QString folder = QFileInfo(QFileInfo(probeSettings.fileName()).path()).path();
    return folder + QLatin1Char('/') + ToQString(key) + QLatin1Char('/') + ToQString(profile) +
           QStringLiteral(".ini");
}

// What the settings file `target` holds now. QSettings reads its file again only when the file's
// size or its modification time, to the millisecond, differs from when it last read or wrote it,
// and another viewer's save can leave both as they were. So the file's bytes are parsed from a
// private copy under a name never used before, which no earlier parse can stand in for. Nothing
// when the file cannot be read: QSettings's own read then decides, as it would alone.
std::optional<std::map<QString, QVariant>> ValuesInFile(const std::string& target) {
    const std::optional<std::string> bytes = ReadSettingsBytes(target);
    if (!bytes) return std::nullopt;
    std::map<QString, QVariant> values;
    if (bytes->empty()) return values;
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/ostrand-settings-XXXXXX.ini"));
    const auto size = static_cast<qint64>(bytes->size());
    if (!copy.open() || copy.write(bytes->data(), size) != size || !copy.flush())
        return std::nullopt;
    QSettings parsed(copy.fileName(), QSettings::IniFormat);
    for (const QString& key : parsed.allKeys())
        values[key] = parsed.value(key);
    return values;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".")
                                      : path.substr(0, std::max<size_t>(slash, 1));
}

} // namespace

// The settings of this run: the file's, read through QSettings, or, when the file may not be
// touched, values kept in memory for the run. Writes wait in `pending` until they are saved
// together, so QSettings never holds a change that could reach the file unchecked (it saves
// pending changes when it is destroyed).
struct CWinApp::Settings {
    explicit Settings(const QString& path) : name(path) {}

    void UseFile() {
        // A write is a complete new file renamed over the old one, never the old file rewritten
        // in place: a crash or a kill in the middle leaves the previous settings or the new ones.
        // Where that cannot be done (a read-only folder), the write fails instead.
        file = std::make_unique<QSettings>(name, QSettings::IniFormat);
        file->setAtomicSyncRequired(true);
    }
    // From now on nothing reaches the file: what was read of it stays in use.
    void KeepInMemory() {
        if (file) {
            for (const QString& key : file->allKeys())
                memory[key] = file->value(key);
        }
        file.reset();
        inMemory = true;
    }

    std::optional<std::string> Value(const QString& key) const {
        if (const auto it = pending.find(key); it != pending.end())
            return it->second ? ValueOfStored(*it->second) : std::nullopt;
        if (inMemory) {
            const auto it = memory.find(key);
            return it == memory.end() ? std::nullopt : ValueOfStored(it->second);
        }
        if (!file) return std::nullopt;
        return ValueOfStored(file->value(key));
    }
    bool Contains(const QString& key) const {
        if (const auto it = pending.find(key); it != pending.end()) return it->second.has_value();
        return inMemory ? memory.contains(key) : file && file->contains(key);
    }
    // Puts what the file holds now over what QSettings holds of it, so that a save writes the
    // file's values with this viewer's changes and nothing older.
    void TakeValuesInFile(const std::map<QString, QVariant>& values) {
        for (const QString& key : file->allKeys())
            if (!values.contains(key)) file->remove(key);
        for (const auto& [key, value] : values)
            if (file->value(key) != value) file->setValue(key, value);
    }

    // Hands the pending changes to QSettings, or to memory. With `keepPending` they also stay
    // pending, until the save has reached the file: a save that fails leaves them for the next
    // one, which writes them over what the file holds then.
    void ApplyPending(bool keepPending = false) {
        for (auto& [key, value] : pending) {
            if (inMemory) {
                if (value)
                    memory[key] = *value;
                else
                    memory.erase(key);
            } else if (file) {
                if (value)
                    file->setValue(key, *value);
                else
                    file->remove(key);
            }
        }
        if (!keepPending) pending.clear();
    }

    const QString name;
    std::string target; // the regular file a save replaces, as last checked
    std::unique_ptr<QSettings> file;
    bool inMemory = false;
    std::map<QString, QVariant> memory;
    std::map<QString, std::optional<QVariant>> pending; // nullopt: to be removed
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
    m_settings = std::make_unique<Settings>(SettingsFilePath(key, m_pszProfileName));
    if (SettingsFileUsable()) m_settings->UseFile();
}

std::string CWinApp::GetProfileFileName() const {
    return m_settings ? m_settings->name.toStdString() : std::string();
}

std::string CWinApp::ProfileFileNameFor(const std::string& key, const std::string& profile) {
    return SettingsFilePath(key, profile).toStdString();
}

int CWinApp::GetProfileInt(const std::string& section, const std::string& entry,
                           int nDefault) const {
    if (!m_settings) return nDefault;
    const std::optional<std::string> value = m_settings->Value(KeyOf(section, entry));
    return value ? ParseStoredInt(*value).value_or(nDefault) : nDefault;
}

std::string CWinApp::GetProfileString(const std::string& section, const std::string& entry,
                                      const std::string& strDefault) const {
    if (!m_settings) return strDefault;
    return m_settings->Value(KeyOf(section, entry)).value_or(strDefault);
}

BOOL CWinApp::WriteProfileInt(const std::string& section, const std::string& entry, int nValue) {
    if (!m_settings) return FALSE;
    m_settings->pending[KeyOf(section, entry)] = QString::number(nValue);
    return SaveSettings();
}

BOOL CWinApp::WriteProfileString(const std::string& section, const std::string& entry,
                                 const std::string& value) {
    if (!m_settings) return FALSE;
    m_settings->pending[KeyOf(section, entry)] = StoredValueOf(value);
    return SaveSettings();
}

void CWinApp::RemoveProfileValue(const std::string& section, const std::string& entry) {
    if (!m_settings || !m_settings->Contains(KeyOf(section, entry))) return;
    m_settings->pending[KeyOf(section, entry)] = std::nullopt;
    SaveSettings();
}

void CWinApp::BeginSettingsChange() {
    ++m_nChangeDepth;
}

BOOL CWinApp::EndSettingsChange() {
    if (m_nChangeDepth > 0) --m_nChangeDepth;
    return m_settings && !m_settings->pending.empty() ? SaveSettings() : TRUE;
}

bool CWinApp::SettingsFileUsable() {
    if (m_settings->inMemory) return false;
    const std::string path = m_settings->name.toStdString();
    const SettingsFileCheck check =
        CheckSettingsFile(QFile::encodeName(m_settings->name).toStdString());
    if (check.verdict == SettingsFileVerdict::usable) {
        m_settings->target = check.target;
        return true;
    }
    m_settings->KeepInMemory();
    if (check.verdict == SettingsFileVerdict::tooLarge)
        ReportSettingsOnce(
            "The settings file " + path + " is larger than " +
            std::to_string(kSettingsFileSizeLimit >> 20) +
            " MiB; it is left unread and unchanged, and settings will not be saved.");
    else
        ReportSettingsOnce("The settings file " + path +
                           " is not a regular file; settings will not be saved.");
    return false;
}

BOOL CWinApp::SaveSettings() {
    // Inside a change the values wait for its end, and go to the file together.
    if (m_nChangeDepth > 0) return TRUE;
    if (!SettingsFileUsable()) {
        m_settings->ApplyPending();
        return FALSE;
    }
    // Reported once the folder's lock is let go: another viewer's save does not wait for this
    // message to be answered.
    const bool written = WriteSettingsFile();
    if (!written)
        ReportSettingsOnce("The settings cannot be saved to " +
                           m_settings->file->fileName().toStdString() +
                           ". The viewer goes on with the values in use, but they will not be "
                           "kept for the next run. Check that the file and its folder can be "
                           "written.");
    return written ? TRUE : FALSE;
}

bool CWinApp::WriteSettingsFile() {
    const std::string folder = FolderOf(m_settings->target);
    QDir().mkpath(QFile::decodeName(folder.c_str())); // as the write would, so it can be locked
    const SettingsLock lock(folder);
    // Under the lock: what the file holds now, these changes over it, the whole written. The
    // values another viewer saved meanwhile stay.
    if (const auto values = ValuesInFile(m_settings->target)) m_settings->TakeValuesInFile(*values);
    QSettings& store = *m_settings->file;
    m_settings->ApplyPending(true);
    const QString path = store.fileName();
    RemoveAbandonedLock(path + QStringLiteral(".lock"));
    RemoveAbandonedLock(path + QStringLiteral(".lock.rmlock"));
    const FileIdentity before = IdentityOf(path);
    store.sync();
    // The status only ever records the first problem: a line it could not parse is one, and does
    // not stop the write. Then the file itself tells whether this write reached it. (Only then:
    // with other viewers writing, a new file may get the number of one that just went.)
    const bool written = store.status() == QSettings::NoError ||
                         (store.status() == QSettings::FormatError && IdentityOf(path) != before);
    // A fresh object on the same file reports the next write's own result; the values not yet
    // written stay pending and go with the next write.
    if (store.status() != QSettings::NoError) m_settings->UseFile();
    if (written) m_settings->pending.clear();
    return written;
}

void CWinApp::ReportSettingsOnce(const std::string& text) {
    // Once per run: every later change fails the same way, and the values stay in use for this
    // run; the file keeps what it held.
    if (m_bSettingsFailureReported) return;
    m_bSettingsFailureReported = true;
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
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

SettingsChange::SettingsChange(CWinApp* app) : m_app(app) {
    if (m_app) m_app->BeginSettingsChange();
}

SettingsChange::~SettingsChange() {
    if (m_app) m_app->EndSettingsChange();
}
