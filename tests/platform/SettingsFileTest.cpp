// Which settings files may be read and written: only regular files of a sane size, named directly
// or through links. Every kind of file is made in a private folder; a device is stood in for by a
// file that a substitute lstat presents as one, so no real device is ever touched.
#include "platform/SettingsFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

void MakeFile(const std::string& path, off_t size = 10) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::ftruncate(fd, size), 0); // sparse: no disk space taken
    ::close(fd);
}

void MakeLink(const std::string& target, const std::string& link) {
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

// A socket bound to `path`, closed again; the name stays as a socket file.
void MakeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

// The stand-in device: a private regular file that this lstat reports as a character device.
std::string g_deviceStandIn;
int LstatWithDeviceStandIn(const char* path, struct stat* st) {
    const int result = ::lstat(path, st);
    if (result == 0 && path == g_deviceStandIn) st->st_mode = S_IFCHR | 0666;
    return result;
}

class SettingsFileCheckTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_dir.File(name); }
    TempDir m_dir;
};

TEST_F(SettingsFileCheckTest, RegularFilesAndLinksToThemAreUsedWhereTheyLie) {
    ASSERT_EQ(::mkdir(Path("elsewhere").c_str(), 0755), 0);
    MakeFile(Path("elsewhere/real.ini"));
    MakeFile(Path("plain.ini"));
    MakeFile(Path("at-limit.ini"), kSettingsFileSizeLimit);
    MakeLink(Path("elsewhere/real.ini"), Path("absolute.ini"));
    MakeLink("elsewhere/real.ini", Path("relative.ini"));
    MakeLink("relative.ini", Path("chain.ini"));
    MakeLink("real.ini", Path("elsewhere/inner.ini"));
    MakeLink("elsewhere/inner.ini", Path("via-inner.ini"));
    const struct {
        const char* name;
        std::string target;
    } cases[] = {
        {"missing.ini", Path("missing.ini")}, // a first run: the file is created
        {"plain.ini", Path("plain.ini")},
        {"at-limit.ini", Path("at-limit.ini")},
        {"absolute.ini", Path("elsewhere/real.ini")},
        {"relative.ini", Path("elsewhere/real.ini")},
        {"chain.ini", Path("elsewhere/real.ini")},
        {"via-inner.ini", Path("elsewhere/real.ini")}, // relative to the folder of each link
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsFileCheck check = CheckSettingsFile(Path(c.name));
        EXPECT_EQ(check.verdict, SettingsFileVerdict::usable);
        EXPECT_EQ(check.target, c.target);
    }
}

TEST_F(SettingsFileCheckTest, AnythingElseIsRefusedWithoutBeingOpened) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    MakeSocket(Path("socket"));
    ASSERT_EQ(::mkdir(Path("folder").c_str(), 0755), 0);
    MakeFile(Path("device"));
    g_deviceStandIn = Path("device");
    MakeFile(Path("huge"), int64_t{1} << 30);
    MakeFile(Path("just-over"), kSettingsFileSizeLimit + 1);
    MakeLink(Path("fifo"), Path("to-fifo.ini"));
    MakeLink(Path("socket"), Path("to-socket.ini"));
    MakeLink(Path("folder"), Path("to-folder.ini"));
    MakeLink(Path("device"), Path("to-device.ini"));
    MakeLink(Path("huge"), Path("to-huge.ini"));
    MakeLink(Path("nothing"), Path("dangling.ini"));
    MakeLink("loop-b.ini", Path("loop-a.ini"));
    MakeLink("loop-a.ini", Path("loop-b.ini"));
    MakeLink("self.ini", Path("self.ini"));
    const struct {
        const char* name;
        SettingsFileVerdict verdict;
    } cases[] = {
        {"fifo", SettingsFileVerdict::notRegular},
        {"to-fifo.ini", SettingsFileVerdict::notRegular},
        {"socket", SettingsFileVerdict::notRegular},
        {"to-socket.ini", SettingsFileVerdict::notRegular},
        {"folder", SettingsFileVerdict::notRegular},
        {"to-folder.ini", SettingsFileVerdict::notRegular},
        {"device", SettingsFileVerdict::notRegular},
        {"to-device.ini", SettingsFileVerdict::notRegular},
        {"dangling.ini", SettingsFileVerdict::notRegular},
        {"loop-a.ini", SettingsFileVerdict::notRegular},
        {"self.ini", SettingsFileVerdict::notRegular},
        {"huge", SettingsFileVerdict::tooLarge},
        {"to-huge.ini", SettingsFileVerdict::tooLarge},
        {"just-over", SettingsFileVerdict::tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsFileCheck check = CheckSettingsFile(Path(c.name), LstatWithDeviceStandIn);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_TRUE(check.target.empty());
    }
}

} // namespace
