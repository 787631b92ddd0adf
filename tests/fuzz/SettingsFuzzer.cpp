// Random settings files through the real start-up: the input is written as the settings file,
// the application starts as the program does (offscreen), reads every value through its profile
// functions, and exits, writing its settings back. Whatever the file holds, start-up succeeds,
// the values in force are those the start-up rules give for what the profile functions read,
// and the file left behind parses and holds the size in force. An input whose first byte is 1 to
// 7 makes the settings name another kind of thing (a link, a pipe, a folder, a file beyond the
// size limit), the rest of the input being what a regular file among them holds: those that are
// no regular file of a sane size are refused with one message and left as they were.
#include "FuzzCheck.h"

#include "app/OstrandApp.h"
#include "document/OstrandDoc.h"
#include "engine/FrameGeometry.h"
#include "platform/AfxMessageBox.h"
#include "platform/CNumbers.h"
#include "platform/CRecentFileList.h"
#include "platform/CSingleDocTemplate.h"
#include "window/MainFrame.h"
#include "window/MainFrameState.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Stored sizes can ask for gigabytes: memory runs short at 32 MiB a buffer, so the refusal and
// its message are what gets tested, not the machine.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=32";
}

// Fontconfig, under Qt's first text layout, keeps allocations it never frees.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

const std::string kSection = "ostrand application";

QApplication* g_qtApp = nullptr;
QTemporaryDir* g_root = nullptr;
unsigned g_run = 0;
std::vector<std::string> g_messages;

// The rules of start-up applied to what the profile functions read.
struct Expected {
    int32_t width, height;
    BOOL b444;
    double rate;
    int32_t scale;
    bool tooLarge; // refused by the 32-bit limits, with a message
};

Expected ExpectedFrom(const CWinApp& app) {
    Expected e{};
    e.width = app.GetProfileInt(kSection, "width", 352);
    e.height = app.GetProfileInt(kSection, "height", 288);
    if (e.width <= 0 || e.height <= 0) e.width = 352, e.height = 288;
    e.b444 = app.GetProfileInt(kSection, "enable444", 0) != 0 ? TRUE : FALSE;
    e.tooLarge = !ComputeFrameGeometry(e.width, e.height, e.b444 != 0, false);
    if (e.tooLarge) e.width = 352, e.height = 288;
    const std::string rate = app.GetProfileString(kSection, "framerate", "30.0");
    // A number at the start of the text, from 0 to 500, the dialog's own range.
    const std::optional<double> stored = ScanDouble(rate.c_str());
    e.rate = stored && *stored >= 0.0 && *stored <= 500.0 ? *stored + 0.0 : 30.0;
    e.scale = app.GetProfileInt(kSection, "deltascale", 1);
    return e;
}

// What the settings file's name stands for.
enum class Kind : uint8_t {
    regular = 0,
    linkToRegular = 1,
    danglingLink = 2,
    linkLoop = 3,
    fifo = 4,
    folder = 5,
    beyondTheLimit = 6, // sparse, the input at its start
    linkToFifo = 7,
};

bool Refused(Kind kind) {
    return kind != Kind::regular && kind != Kind::linkToRegular;
}

// Puts `bytes` where the settings are looked for, as `kind` asks.
void MakeSettings(const QString& folder, Kind kind, const QByteArray& bytes) {
    const QString file = folder + "/ostrand.ini";
    const QByteArray name = QFile::encodeName(file);
    const auto write = [&](const QString& path) {
        QFile out(path);
        FUZZ_CHECK(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    switch (kind) {
    case Kind::regular:
        write(file);
        break;
    case Kind::linkToRegular:
        write(folder + "/real.ini");
        FUZZ_CHECK(::symlink("real.ini", name.constData()) == 0);
        break;
    case Kind::danglingLink:
        FUZZ_CHECK(::symlink("nowhere.ini", name.constData()) == 0);
        break;
    case Kind::linkLoop:
        FUZZ_CHECK(::symlink("ostrand.ini", name.constData()) == 0);
        break;
    case Kind::fifo:
        FUZZ_CHECK(::mkfifo(name.constData(), 0600) == 0);
        break;
    case Kind::folder:
        FUZZ_CHECK(QDir().mkpath(file));
        break;
    case Kind::beyondTheLimit:
        write(file);
        FUZZ_CHECK(::truncate(name.constData(), (off_t{4} << 20) + 1 + bytes.size()) == 0);
        break;
    case Kind::linkToFifo:
        FUZZ_CHECK(::mkfifo(QFile::encodeName(folder + "/pipe").constData(), 0600) == 0);
        FUZZ_CHECK(::symlink("pipe", name.constData()) == 0);
        break;
    }
}

// What the name stands for: its own kind and size, and where a link leads.
std::string KindOf(const QString& file) {
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) return "missing";
    char target[256] = {};
    if (S_ISLNK(st.st_mode))
        return "link to " + std::to_string(::readlink(name.constData(), target, 255)) + target;
    return std::to_string(st.st_mode) + " " + std::to_string(st.st_size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*=false");
    static QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    g_qtApp = new QApplication(*argc, *argv);
    // In memory where the system offers it: every settings write waits for the disk otherwise.
    const QString memory = QStringLiteral("/dev/shm");
    // Held until the run ends (libFuzzer leaves through exit()), then removed with its contents.
    static std::unique_ptr<QTemporaryDir> root =
        QDir(memory).exists() ? std::make_unique<QTemporaryDir>(memory + "/ostrand-fuzz-XXXXXX")
                              : std::make_unique<QTemporaryDir>();
    g_root = root.get();
    SetMessageBoxHandler([](const std::string& text, unsigned) {
        g_messages.push_back(text);
        return IDOK;
    });
    // One start-up before the first input, so what Qt sets up once per process (fonts, styles)
    // is not taken for something an input did.
    static const uint8_t kEmpty[1] = {};
    LLVMFuzzerTestOneInput(kEmpty, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A folder of its own for every input, so no parse of an earlier file is reused.
    const QString config = g_root->path() + "/" + QString::number(g_run++);
    const QString folder = config + "/ostrand application";
    QDir().mkpath(folder);
    const Kind kind = size > 0 && data[0] >= 1 && data[0] <= 7 ? Kind(data[0]) : Kind::regular;
    const size_t skipped = kind == Kind::regular ? 0 : 1;
    MakeSettings(folder, kind,
                 QByteArray(reinterpret_cast<const char*>(data) + skipped,
                            static_cast<qsizetype>(size - skipped)));
    const std::string kindBefore = KindOf(folder + "/ostrand.ini");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);

    // What the profile functions read before start-up writes anything. (The application object
    // of the process is the last one made, so this reader goes before the real one is made.)
    Expected expected{};
    {
        CWinApp reader("ostrand");
        reader.SetRegistryKey(kSection);
        expected = ExpectedFrom(reader);
    }
    g_messages.clear();
    auto app = std::make_unique<COstrandApp>();
    const char* argv[] = {"ostrand"};
    app->SetCommandLine(1, argv);
    FUZZ_CHECK(app->InitInstance());
    auto* doc = dynamic_cast<COstrandDoc*>(app->GetDocTemplate()->GetDocument());
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    FUZZ_CHECK(doc && frame);
    const CVidSeq& seq = doc->m_seq;
    // A size too large to count is reported; so is one the memory could not hold. Either way the
    // default replaces it. Nothing else is reported.
    if (Refused(kind)) {
        // One message, which says why; the defaults in force (the reader found none either).
        FUZZ_CHECK(g_messages.size() == 1u);
        const bool large = kind == Kind::beyondTheLimit;
        FUZZ_CHECK(g_messages[0].find(large ? "is larger than" : "is not a regular file") !=
                   std::string::npos);
        g_messages.clear();
    }
    const bool memoryShort = !expected.tooLarge && !g_messages.empty();
    FUZZ_CHECK(g_messages.size() == (expected.tooLarge || memoryShort ? 1u : 0u));
    if (expected.tooLarge) FUZZ_CHECK(g_messages[0].find("too large") != std::string::npos);
    if (memoryShort) {
        FUZZ_CHECK(g_messages[0].find("memory") != std::string::npos);
        FUZZ_CHECK(seq.m_nWidth == 352 && seq.m_nHeight == 288);
    } else {
        FUZZ_CHECK(seq.m_nWidth == expected.width && seq.m_nHeight == expected.height);
    }
    FUZZ_CHECK(seq.m_b444 == expected.b444);
    FUZZ_CHECK(seq.m_pDisplayBits && seq.m_pFrame);
    FUZZ_CHECK(frame->m_dFrameRate == expected.rate);
    FUZZ_CHECK(frame->m_nDeltaScale == expected.scale);
    FUZZ_CHECK(frame->m_nDeltaShift == CMainFrameState::DeltaShiftOf(expected.scale));

    const CRecentFileList& recent = *app->GetRecentFileList();
    FUZZ_CHECK(recent.GetCount() <= 10);
    std::set<std::string> seen;
    for (int i = 0; i < recent.GetCount(); ++i) {
        FUZZ_CHECK(!recent[i].empty());
        FUZZ_CHECK(seen.insert(recent[i]).second);
        (void)recent.GetMenuText(i, "/");
    }

    QApplication::processEvents();
    app->ExitInstance();
    app.reset();

    if (Refused(kind)) {
        // Nothing was written through the name, and nothing put in its place.
        FUZZ_CHECK(KindOf(folder + "/ostrand.ini") == kindBefore);
        QDir(config).removeRecursively();
        return 0;
    }
    // The file left behind parses and holds the size that was in force.
    QSettings after(folder + "/ostrand.ini", QSettings::IniFormat);
    const int32_t width = memoryShort ? 352 : expected.width;
    const int32_t height = memoryShort ? 288 : expected.height;
    FUZZ_CHECK(after.value("ostrand application/width").toString() == QString::number(width));
    FUZZ_CHECK(after.value("ostrand application/height").toString() == QString::number(height));
    QDir(config).removeRecursively();
    return 0;
}
