// The application object of the framework: settings in a per-user file, the recent-file list,
// the command line, the document template and the framework's own File commands.
#pragma once

#include "platform/CCommandLineInfo.h"
#include "platform/Types.h"

#include <memory>
#include <string>
#include <vector>

class CDocument;
class CFrameWnd;
class CRecentFileList;
class CSingleDocTemplate;

class CWinApp {
public:
    // `appName` is the application's name and the settings' profile name.
    explicit CWinApp(const char* appName);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return TRUE; }
    // After the message loop: the frame, the view and the document are destroyed, then the
    // recent-file list is saved (it is also saved whenever it changes). Returns the exit code.
    virtual int ExitInstance();

    // Settings. After SetRegistryKey the values live in the file
    // <config>/<key>/<profile name>.ini, one group per section. Numbers are stored as text in the
    // C locale; a stored value of the wrong type reads as the default. Every write reaches the
    // file at once and atomically: the file holds the settings before the write or after it,
    // never a part. A write that fails (the file or its folder read-only) leaves the file as it
    // was, returns FALSE, and is reported in a message once per run. The file is only ever read
    // or written when it is a regular file of a sane size, named directly or through links;
    // otherwise the settings are kept in memory for the run and one message says why. Each save
    // reads what the file holds now under a lock on its folder and writes that with the changes,
    // so another viewer's values stay. A string that is not UTF-8 (a file name's bytes) is stored
    // as a byte array and reads back exactly; UTF-8 strings are stored as text.
    void SetRegistryKey(const std::string& key);
    int GetProfileInt(const std::string& section, const std::string& entry, int nDefault) const;
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& strDefault) const;
    BOOL WriteProfileInt(const std::string& section, const std::string& entry, int nValue);
    BOOL WriteProfileString(const std::string& section, const std::string& entry,
                            const std::string& value);
    void RemoveProfileValue(const std::string& section, const std::string& entry);
    // Writes between these two (see SettingsChange) are saved together at the outermost end, which
    // returns whether they reached the file. Writes outside are saved one by one.
    void BeginSettingsChange();
    BOOL EndSettingsChange();
    // The settings file in use; empty before SetRegistryKey.
    std::string GetProfileFileName() const;
    // The file SetRegistryKey(key) would use for the profile name `profile`; no application
    // object is needed and nothing is created.
    static std::string ProfileFileNameFor(const std::string& key, const std::string& profile);

    // The recent-file list of `nMaxMRU` entries, read from the settings and written to them at
    // every change.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }
    virtual void AddToRecentFileList(const std::string& path);

    // The words after the program's name, as the platform split them.
    void SetCommandLine(int argc, const char* const* argv);
    void ParseCommandLine(CCommandLineInfo& info) const;
    // Runs the shell command, always the new-document command here. FALSE when no main window
    // was made.
    BOOL ProcessShellCommand(CCommandLineInfo& info);

    void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate);
    CSingleDocTemplate* GetDocTemplate() const { return m_pDocTemplate.get(); }
    CDocument* OpenDocumentFile(const std::string& path, BOOL bAddToMRU = TRUE);
    // Closes the document and ends the message loop.
    void CloseAllDocuments();
    // The message loop ends once control returns to it.
    void EndMessageLoop();

    // The framework's commands.
    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    // Opens recent-file entry nID; an entry that fails to open leaves the list.
    void OnOpenRecentFile(UINT nID);

    CFrameWnd* m_pMainWnd = nullptr;
    const std::string m_pszAppName;
    const std::string m_pszProfileName;
    std::string m_pszRegistryKey;

private:
    struct Settings;
    // Writes the pending changes; FALSE, reported once, when they did not reach the file.
    BOOL SaveSettings();
    // The save itself, under the lock on the settings folder: whether the changes reached the file.
    bool WriteSettingsFile();
    // Whether the file may be read and written; once it may not, the settings stay in memory.
    bool SettingsFileUsable();
    void ReportSettingsOnce(const std::string& text);

    std::unique_ptr<Settings> m_settings;
    bool m_bSettingsFailureReported = false;
    int m_nChangeDepth = 0;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    std::unique_ptr<CSingleDocTemplate> m_pDocTemplate;
    std::vector<std::string> m_args;
};

// One change of the settings: the values written while it lives are saved together when the
// outermost change ends, in one read-modify-write of the file under its lock, so that another
// viewer on the same file never finds a part of them and keeps what it saved itself.
class SettingsChange {
public:
    explicit SettingsChange(CWinApp* app);
    ~SettingsChange();
    SettingsChange(const SettingsChange&) = delete;
    SettingsChange& operator=(const SettingsChange&) = delete;

private:
    CWinApp* m_app;
};

// The one application object of the process, or null.
CWinApp* AfxGetApp();
