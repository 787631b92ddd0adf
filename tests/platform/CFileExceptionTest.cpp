/*
 * Checks how an errno value becomes a CFileException and what its message says. A table pairs
 * error numbers with causes; each number goes through the mapping alone and then through the
 * throwing helper, so both must agree on the cause. Exceptions built directly, without an errno,
 * cover the remaining message forms.
 */
#include "platform/CFileException.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every cause gives a sentence naming the file, and the system's words when there is an errno.
TEST(CFileException, MessagesNameTheFileAndTheCause) {
    // EACCES and EPERM share one cause, and EXDEV stands for numbers without a cause of their own,
    // which fall back to genericException.
    const struct {
        int osError;
        CFileException::Cause cause;
    } cases[] = {
        {ENOENT, CFileException::fileNotFound},     {EACCES, CFileException::accessDenied},
        {EPERM, CFileException::accessDenied},      {ENOTDIR, CFileException::badPath},
        {EMFILE, CFileException::tooManyOpenFiles}, {EISDIR, CFileException::invalidFile},
        {EINVAL, CFileException::badSeek},          {EIO, CFileException::hardIO},
        {ENOSPC, CFileException::diskFull},         {EBUSY, CFileException::sharingViolation},
        {EXDEV, CFileException::genericException},
    };
    // The space in the name checks that the path reaches the message whole.
    const std::string path = "/videos/foreman 352x288.yuv";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.osError));
        EXPECT_EQ(CFileException::OsErrorToCause(c.osError), c.cause);
        try {
            CFileException::ThrowOsError(c.osError, path);
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
            EXPECT_EQ(e.m_lOsError, c.osError);
            EXPECT_EQ(e.m_strFileName, path);
            EXPECT_TRUE(Contains(e.what(), path)) << e.what();
            EXPECT_TRUE(Contains(e.what(), std::strerror(c.osError))) << e.what();
            EXPECT_EQ(e.GetErrorMessage(), e.what());
        }
    }
}

TEST(CFileException, CausesWithoutASystemErrorStillNameTheFile) {
    for (const auto cause : {CFileException::notRegularFile, CFileException::endOfFile,
                             CFileException::invalidFile, CFileException::none}) {
        const CFileException e(cause, 0, "clip.yuv");
        EXPECT_TRUE(Contains(e.what(), "clip.yuv")) << e.what();
        // An error number of 0 means there are no system words to quote, so no parenthesis may
        // open; "clip.yuv" contains none itself.
        EXPECT_FALSE(Contains(e.what(), "(")) << e.what();
    }
    EXPECT_TRUE(Contains(CFileException(CFileException::hardIO, EIO).what(), "unnamed file"));
}

} // namespace
