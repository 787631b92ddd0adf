// The list of the most recently opened files, newest first, as the File menu shows it.
#pragma once

#include <string>
#include <vector>

class CWinApp;

class CRecentFileList {
public:
    // `section` and `entryFormat` ("File%d", numbered from 1) name the stored values.
    CRecentFileList(std::string section, std::string entryFormat, int nSize, int nMaxDispLen = 30);

    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_arrNames.size()); }
    const std::string& operator[](int index) const {
        return m_arrNames[static_cast<size_t>(index)];
    }

    // Puts `path` first; a path listed already moves up, and the oldest falls off a full list.
    void Add(const std::string& path);
    void Remove(int index);

    // The menu text of entry `index`: its number as the mnemonic, then the path shortened to the
    // display length (just the name when the file lies in `currentDir`), with "&" doubled.
    std::string GetMenuText(int index, const std::string& currentDir) const;

    void ReadList(CWinApp& app);
    void WriteList(CWinApp& app) const;

private:
    std::string EntryName(int index) const;

    std::string m_strSectionName;
    std::string m_strEntryFormat;
    int m_nSize;
    int m_nMaxDisplayLength;
    std::vector<std::string> m_arrNames;
};

// Shortens `path` to at most `maxLength` characters by putting "..." in place of the leading
// directories after the root. When even the root, "...", and the name do not fit, the name alone
// is returned, however long.
std::string AbbreviateFileName(const std::string& path, int maxLength);
