/*
 * Calls a command and turns an exception it lets out into a message box and a false result.
 */
#include "platform/CommandGuard.h"

#include "platform/AfxMessageBox.h"
#include "platform/CFileException.h"

#include <exception>
#include <new>

bool RunCommandReportingErrors(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const CFileException& e) {
        AfxMessageBox(e.GetErrorMessage(), MB_OK | MB_ICONEXCLAMATION);
    } catch (const std::bad_alloc&) {
        // Caught ahead of its base std::exception, whose handler would show the bare what() text.
        AfxMessageBox("There is not enough memory to carry out this command.",
                      MB_OK | MB_ICONEXCLAMATION);
    } catch (const std::exception& e) {
        AfxMessageBox(e.what(), MB_OK | MB_ICONEXCLAMATION);
    }
    return false;
}
