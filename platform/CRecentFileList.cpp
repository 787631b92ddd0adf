#include "platform/CRecentFileList.h"

#include "platform/CNumbers.h"
#include "platform/CWinApp.h"

#include <algorithm>

namespace {

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DoubleAmpersands(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

std::string WithoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

} // namespace

std::string AbbreviateFileName(const std::string& path, int maxLength) {
    if (static_cast<int>(path.size()) <= maxLength) return path;
    const std::string name = NameOf(path);
    const std::string root = path.starts_with("/") ? "/" : "";
    // Directories between the root and the name, dropped from the front until the rest fits.
    std::string middle = path.substr(root.size(), path.size() - root.size() - name.size());
    while (!middle.empty()) {
        const size_t slash = middle.find('/');
        middle = slash == std::string::npos ? std::string() : middle.substr(slash + 1);
        const std::string candidate = root + ".../" + middle + name;
        if (static_cast<int>(candidate.size()) <= maxLength) return candidate;
    }
    return name;
}

CRecentFileList::CRecentFileList(std::string section, std::string entryFormat, int nSize,
                                 int nMaxDispLen)
    : m_strSectionName(std::move(section)), m_strEntryFormat(std::move(entryFormat)),
      m_nSize(std::max(0, nSize)), m_nMaxDisplayLength(nMaxDispLen) {}

void CRecentFileList::Add(const std::string& path) {
    if (path.empty() || m_nSize == 0) return;
    const auto it = std::find(m_arrNames.begin(), m_arrNames.end(), path);
    if (it != m_arrNames.end()) m_arrNames.erase(it);
    m_arrNames.insert(m_arrNames.begin(), path);
    if (static_cast<int>(m_arrNames.size()) > m_nSize)
        m_arrNames.resize(static_cast<size_t>(m_nSize));
}

void CRecentFileList::Remove(int index) {
    if (index < 0 || index >= GetCount()) return;
    m_arrNames.erase(m_arrNames.begin() + index);
}

std::string CRecentFileList::GetMenuText(int index, const std::string& currentDir) const {
    if (index < 0 || index >= GetCount()) return {};
    const std::string& path = (*this)[index];
    const bool inCurrentDir =
        !currentDir.empty() && DirectoryOf(path) == WithoutTrailingSlash(currentDir);
    const std::string shown = inCurrentDir ? NameOf(path) : path;
    const int number = index + 1;
    // The last digit of the number is the mnemonic: &1 ... &9, 1&0.
    const std::string label = number < 10
                                  ? "&" + std::to_string(number)
                                  : std::to_string(number / 10) + "&" + std::to_string(number % 10);
    return label + " " + DoubleAmpersands(AbbreviateFileName(shown, m_nMaxDisplayLength));
}

std::string CRecentFileList::EntryName(int index) const {
    return FormatInt(m_strEntryFormat.c_str(), index + 1);
}

void CRecentFileList::ReadList(CWinApp& app) {
    m_arrNames.clear();
    for (int i = 0; i < m_nSize; ++i) {
        std::string path = app.GetProfileString(m_strSectionName, EntryName(i), "");
        if (!path.empty() &&
            std::find(m_arrNames.begin(), m_arrNames.end(), path) == m_arrNames.end())
            m_arrNames.push_back(std::move(path));
    }
}

// The whole list in one save, so that what another viewer saved meanwhile is replaced, never mixed
// with this list. A slot that this viewer has not seen stored cannot be removed (the settings
// remove only what they know of), and may hold another viewer's entry by now: the unused slots are
// therefore written empty, which reads as no entry. An empty list leaves no entry of any viewer.
void CRecentFileList::WriteList(CWinApp& app) const {
    SettingsChange change(&app);
    for (int i = 0; i < m_nSize; ++i) {
        if (i < GetCount())
            app.WriteProfileString(m_strSectionName, EntryName(i), (*this)[i]);
        else if (m_arrNames.empty())
            app.RemoveProfileValue(m_strSectionName, EntryName(i));
        else
            app.WriteProfileString(m_strSectionName, EntryName(i), "");
    }
}
