// Every test process keeps whatever it puts in the temporary folder inside one folder of its own,
// removed with everything in it when the process ends, whether its tests passed or failed.
//
// The folder becomes TMPDIR for the process and for every process it starts, so the folders of
// the tests' fixtures (QTemporaryDir, TempDir, mkdtemp), Qt's own files, the children a death
// test starts and the viewer an end-to-end test runs all land in it. A child that ends without
// cleaning up (a death test leaves through _Exit) thus leaves nothing outside it. Qt's runtime
// folder, which Qt would otherwise make as /tmp/runtime-<user>, goes in it too.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class ProcessTempRoot {
public:
    ProcessTempRoot() : m_owner(::getpid()) {
        std::error_code error;
        const std::filesystem::path parent = std::filesystem::temp_directory_path(error);
        if (error) return;
        std::string pattern = (parent / "ostrand-tests-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        m_path = pattern;
        // Tests that run a while as an ordinary user must still reach their own folders in here.
        ::chmod(m_path.c_str(), 0755);
        ::setenv("TMPDIR", m_path.c_str(), 1);
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) {
            const std::filesystem::path runtimeDir = m_path / "runtime";
            if (::mkdir(runtimeDir.c_str(), 0700) == 0)
                ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
        }
    }
    ~ProcessTempRoot() {
        // A forked child that leaves through exit() runs this too: only the process that made
        // the folder removes it.
        if (m_path.empty() || ::getpid() != m_owner) return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ProcessTempRoot(const ProcessTempRoot&) = delete;
    ProcessTempRoot& operator=(const ProcessTempRoot&) = delete;

private:
    pid_t m_owner;
    std::filesystem::path m_path;
};

const ProcessTempRoot g_tempRoot;

} // namespace
