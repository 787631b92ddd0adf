/*
 * Turns errno values and file types into a cause and a sentence about one file. ThrowOsError goes
 * through OsErrorToCause, NotRegularFile works from the file's mode, and GetErrorMessage composes
 * the text from cause, kind, name and errno. The text is kept in the object because what() hands
 * out a pointer and must not throw.
 */
#include "platform/CFileException.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

CFileException::CFileException(Cause cause, int osError, std::string fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {
    // The kind is still empty here. Later changes to the public fields show in GetErrorMessage but
    // not in what().
    m_message = GetErrorMessage();
}

// Several errno values share a cause, so the exact one survives only in m_lOsError.
CFileException::Cause CFileException::OsErrorToCause(int osError) {
    switch (osError) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
        return accessDenied;
    case EBADF:
    case EISDIR:
        return invalidFile;
    case EINVAL:
    case ESPIPE:
    case EOVERFLOW:
        return badSeek;
    case EIO:
        return hardIO;
    case ETXTBSY:
    case EBUSY:
        return sharingViolation;
    case ENOSPC:
        return diskFull;
    default:
        // ENOMEM, for example, ends up here; the system's own text in the message then tells what
        // happened.
        return genericException;
    }
}

void CFileException::ThrowOsError(int osError, const std::string& fileName) {
    throw CFileException(OsErrorToCause(osError), osError, fileName);
}

CFileException CFileException::NotRegularFile(const std::string& fileName, unsigned mode) {
    // No system call failed, so the error is 0 and the message gets no system text.
    CFileException e(notRegularFile, 0, fileName);
    if (S_ISDIR(mode))
        e.m_kind = "a folder";
    else if (S_ISFIFO(mode))
        e.m_kind = "a named pipe (FIFO)";
    else if (S_ISCHR(mode) || S_ISBLK(mode))
        e.m_kind = "a device";
    else if (S_ISSOCK(mode))
        e.m_kind = "a socket";
    // The constructor composed the message before the kind was known, so it is composed again.
    e.m_message = e.GetErrorMessage();
    return e;
}

std::string CFileException::GetErrorMessage() const {
    const std::string name = m_strFileName.empty() ? std::string("an unnamed file") : m_strFileName;
    std::string text;
    switch (m_cause) {
    case none:
        text = "No error occurred with " + name + ".";
        break;
    case fileNotFound:
        text = name + " was not found.";
        break;
    case badPath:
        // An empty path, as CFile::Open refuses it, has no name to show and gets a sentence of its
        // own.
        text = m_strFileName.empty() ? std::string("No file name was given.")
                                     : name + " contains an invalid path.";
        break;
    case tooManyOpenFiles:
        text = name + " could not be opened because there are too many open files.";
        break;
    case accessDenied:
        text = "Access to " + name + " was denied.";
        break;
    case invalidFile:
        text = "An unsupported operation was attempted on " + name + ".";
        break;
    case badSeek:
        text = "An error occurred while setting the file position of " + name + ".";
        break;
    case hardIO:
        text = "A hardware I/O error was reported while accessing " + name + ".";
        break;
    case sharingViolation:
        text = "A sharing violation occurred while accessing " + name + ".";
        break;
    case diskFull:
        text = "The disk is full while accessing " + name + ".";
        break;
    case endOfFile:
        text = "An attempt was made to access " + name + " past its end.";
        break;
    case notRegularFile:
        text = m_kind.empty() ? name + " is not a regular file."
                              : name + " is " + m_kind + ", not a regular file.";
        break;
    case genericException:
        text = "An unexpected error occurred while accessing " + name + ".";
        break;
    }
    // ENOENT for "/a.yuv" gives "/a.yuv was not found. (No such file or directory)" when the
    // system's messages are in English.
    if (m_lOsError != 0) text += " (" + std::string(std::strerror(m_lOsError)) + ")";
    return text;
}
