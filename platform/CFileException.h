// The exception raised by CFile on every operating-system error.
#pragma once

#include <exception>
#include <string>

class CFileException : public std::exception {
public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        badSeek,
        hardIO,
        sharingViolation,
        diskFull,
        endOfFile,
        notRegularFile,
    };

    CFileException(Cause cause = none, int osError = 0, std::string fileName = {});

    // Throws the exception that describes errno value `osError` for `fileName`.
    [[noreturn]] static void ThrowOsError(int osError, const std::string& fileName);
    // The refusal of `fileName`, which is of file type `mode` (st_mode): a directory, a FIFO, a
    // device or a socket. The message says which.
    static CFileException NotRegularFile(const std::string& fileName, unsigned mode);
    static Cause OsErrorToCause(int osError);

    // A sentence in plain words naming the file and the cause, for a message box.
    std::string GetErrorMessage() const;
    const char* what() const noexcept override { return m_message.c_str(); }

    Cause m_cause;
    int m_lOsError; // errno, 0 when the cause has no system error behind it
    std::string m_strFileName;

private:
    std::string m_kind; // what a file that is not a regular file is instead, when known
    std::string m_message;
};
