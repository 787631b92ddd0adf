// The file-open dialog: any file may be chosen ("All Files").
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

    // Tests answer the dialog instead of showing it: a path for OK, nothing for Cancel. An empty
    // function shows real dialogs again.
    using Handler = std::function<std::optional<std::string>()>;
    static void SetHandlerForTesting(Handler handler);

private:
    std::string m_strPathName;
};
