// The file-open dialog: any file may be chosen ("All Files"). It opens in the folder of the file
// last chosen in it, in this run or an earlier one: the folder is kept as "lastfolder" in the
// application's settings, in the section named by its settings key.
#pragma once

#include "platform/Types.h"

#include <functional>
#include <optional>
#include <string>

class CFileDialog {
public:
    // Only the open dialog exists here; `bOpenFileDialog` is kept for the familiar call.
    explicit CFileDialog(BOOL bOpenFileDialog = TRUE);

    // IDOK with a file chosen, IDCANCEL otherwise.
    int DoModal();
    const std::string& GetPathName() const { return m_strPathName; }

    // The choices of files the dialog offers: raw video files by their usual names, and all files.
    static const std::string& FilterText();

    // The folder the dialog opens in: the remembered one while it still exists, else empty (the
    // current folder).
    static std::string StartFolder();

    // Tests answer the dialog instead of showing it: a path for OK, nothing for Cancel; the second
    // form is also told the folder the dialog would open in. An empty function shows real dialogs
    // again.
    using Handler = std::function<std::optional<std::string>()>;
    using FolderHandler = std::function<std::optional<std::string>(const std::string& folder)>;
    static void SetHandlerForTesting(Handler handler);
    static void SetFolderHandlerForTesting(FolderHandler handler);

private:
    std::string m_strPathName;
};
