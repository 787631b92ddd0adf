/*
 * Runs the viewer as a child process on a private X server and lets tests act on it as a user
 * would. Input goes in through xdotool; what comes back is a tab-separated state file, parsed
 * afresh on each look, and screenshots taken with ImageMagick's import. Since the viewer runs on
 * its own, the waiting methods poll one of these two sources until a condition holds or a time
 * limit passes. The X server must be running before a viewer is built, because the viewer's
 * environment takes its display name, and it must outlive that viewer. Window ids, widget
 * positions and pointer targets come from the state file, so most input begins with reading it.
 */
#include "tests/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

// Splits at the first equals sign, so a value may contain more of them: "A=b=c" gives A the value
// "b=c". An entry without one is skipped.
Environment CurrentEnvironment() {
    Environment env;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    return env;
}

std::vector<std::string> EnvironmentStrings(const Environment& env) {
    std::vector<std::string> out;
    for (const auto& [name, value] : env)
        out.push_back(name + "=" + value);
    return out;
}

// The result points into the caller's strings, so these must stay alive and unchanged while it is
// used; hence the non-const reference. The null at the end is the terminator that the exec family
// expects.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Starts `argv` with `env`; standard output and error go to `outputFile` (or /dev/null).
// `extraFd`, when given, becomes file descriptor 3 of the child.
pid_t Spawn(std::vector<std::string> argv, const Environment& env, const std::string& outputFile,
            int extraFd = -1, const std::string& workDir = "") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = outputFile.empty() ? "/dev/null" : outputFile;
    // Appending without truncation keeps what the file already holds. A caller that wants the
    // output of one run alone has to remove the file first.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // File actions run in the order they are added: descriptor 1 must already be the output file
    // when 2 becomes its copy.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // A child that reads its input gets end of file at once instead of waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    // Added after the redirections, so a relative output path is still resolved against the
    // parent's directory, not against workDir.
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    // The strings are kept in named variables because args and envp merely point into them until
    // the child has been started.
    std::vector<std::string> envStrings = EnvironmentStrings(env);
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> envp = Pointers(envStrings);
    pid_t pid = -1;
    // The error comes back as the return value, not through errno.
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + strerror(error));
    return pid;
}

// Polls every 10 ms. A normal exit gives its code and death by signal gives 128 plus the signal
// number, so SIGTERM (15) gives 143. A failing waitpid, for example for a child already collected,
// gives -1, and a child still running at the limit gives nullopt. Success collects the child, so
// its status can be had once.
std::optional<int> WaitForPid(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0) return -1;
        // Tested after waitpid, so even a limit of 0ms looks at the child once.
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

// Asks with SIGTERM first and turns to SIGKILL after 5 seconds. The guard matters because kill
// treats 0 and negative numbers as process groups, and -1 as every process it may signal;
// WaitForExit leaves -1 behind.
void Stop(pid_t pid) {
    if (pid <= 0) return;
    // Collects a child that has already ended. One collected earlier yields -1, which also counts
    // as ended, so no signal goes to a process number that may since belong to another process.
    if (WaitForPid(pid, 0ms)) return;
    ::kill(pid, SIGTERM);
    if (WaitForPid(pid, 5s)) return;
    ::kill(pid, SIGKILL);
    WaitForPid(pid, 5s);
}

// Turns backslash-t into a tab and backslash-n into a newline; before another character the
// backslash is dropped, so a doubled one becomes single. A lone backslash at the end is kept.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
    }
    return out;
}

// Splits at real tabs before unescaping, so an escaped tab inside a menu text does not start a new
// field. An empty line gives no fields.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(Unescaped(field));
    // getline does not report an empty last field, so "title" followed by a tab would lose its
    // empty value without this.
    if (!line.empty() && line.back() == '\t') fields.push_back("");
    return fields;
}

// Needs four fields from index i on, otherwise the result is a default Rect. Text that is not a
// number makes stoi throw.
Rect RectAt(const std::vector<std::string>& f, size_t i) {
    if (f.size() < i + 4) return {};
    return Rect{std::stoi(f[i]), std::stoi(f[i + 1]), std::stoi(f[i + 2]), std::stoi(f[i + 3])};
}

// Expects the kind, the text, four numbers for the rectangle, then the enabled and checked flags,
// where "1" means true. Flags missing at the end of the line count as false.
Widget WidgetOf(const std::vector<std::string>& f) {
    Widget w;
    w.text = f.size() > 1 ? f[1] : "";
    w.rect = RectAt(f, 2);
    w.enabled = f.size() > 6 && f[6] == "1";
    w.checked = f.size() > 7 && f[7] == "1";
    return w;
}

// Builds the state from nothing on each call. Lines of unknown kind, and those too short where a
// length is checked, are passed over; an empty or missing file therefore gives a default state,
// which lets WaitFor poll before the viewer has written anything.
ViewerState ParseState(const std::string& text) {
    ViewerState s;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Fields(line);
        if (f.empty()) continue;
        const std::string& kind = f[0];
        if (kind == "window" && f.size() >= 6) {
            s.windowId = std::stoul(f[1]);
            s.window = RectAt(f, 2);
        } else if (kind == "title") {
            s.title = f.size() > 1 ? f[1] : "";
        } else if (kind == "pane" && f.size() >= 2) {
            const size_t index = std::stoul(f[1]);
            // The list grows to fit the index, so panes may arrive in any order: index 2 arriving
            // first makes three entries, two of them empty.
            if (s.panes.size() <= index) s.panes.resize(index + 1);
            s.panes[index] = f.size() > 2 ? f[2] : "";
        } else if (kind == "panebox" && f.size() >= 7) {
            const size_t index = std::stoul(f[1]);
            if (s.paneWhole.size() <= index) s.paneWhole.resize(index + 1);
            s.paneWhole[index] = f[6] == "1";
        } else if (kind == "slider" && f.size() >= 9) {
            s.slider.rect = RectAt(f, 1);
            s.slider.enabled = f[5] == "1";
            s.sliderMinimum = std::stoi(f[6]);
            s.sliderMaximum = std::stoi(f[7]);
            s.sliderValue = std::stoi(f[8]);
        } else if (kind == "plot" && f.size() >= 16) {
            // The presence of the line is what marks the plot as shown. Its two rectangles take
            // fields 1 to 4 and 8 to 11.
            s.plot.shown = true;
            s.plot.values = RectAt(f, 1);
            s.plot.frames = std::stoll(f[5]);
            s.plot.lowDb = std::stod(f[6]);
            s.plot.highDb = std::stod(f[7]);
            s.plot.strip = RectAt(f, 8);
            s.plot.marked = std::stoll(f[12]);
            s.plot.measured = std::stoll(f[13]);
            s.plot.computing = f[14] == "1";
            s.plot.status = f[15];
        } else if (kind == "view") {
            s.view = RectAt(f, 1);
            s.viewClient = RectAt(f, 5);
        } else if (kind == "presenter" && f.size() >= 2) {
            s.presenter = f[1];
        } else if (kind == "menu") {
            s.menus.push_back(WidgetOf(f));
        } else if (kind == "item") {
            s.items.push_back(WidgetOf(f));
        } else if (kind == "button") {
            s.buttons.push_back(WidgetOf(f));
        } else if (kind == "field") {
            s.fields.push_back(WidgetOf(f));
        } else if (kind == "control") {
            s.controls.push_back(WidgetOf(f));
        } else if (kind == "modal") {
            s.modal = true;
            // An id of 0 stands for a dialog without a reported window; Focus then turns to the
            // main window.
            s.modalId = f.size() > 1 ? std::stoul(f[1]) : 0;
            s.modalTitle = f.size() > 2 ? f[2] : "";
            s.modalText = f.size() > 3 ? f[3] : "";
        }
    }
    return s;
}

// A widget named by its whole text, or by its text without the key shown after a tab
// ("&Play" for "&Play\tSpace").
const Widget* Named(const std::vector<Widget>& widgets, const std::string& text) {
    // The first match wins, and the pointer leads into the given list, so it is valid as long as
    // that list lives unchanged. A text without a tab is compared whole, because substr accepts
    // npos.
    for (const Widget& w : widgets)
        if (w.text == text || w.text.substr(0, w.text.find('\t')) == text) return &w;
    return nullptr;
}

// A file that cannot be opened reads as empty text. Binary mode matters for the screenshots that
// ReadPpm loads through here.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A binary PPM (P6) as ImageMagick writes it; 16-bit samples keep their high byte.
Image ReadPpm(const std::string& path) {
    const std::string data = ReadFile(path);
    std::istringstream in(data);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    if (magic != "P6" || width <= 0 || height <= 0 || maxValue <= 0)
        throw std::runtime_error("not a screenshot: " + path);
    // One whitespace byte separates the header from the pixels. For "P6\n640 480\n255\n" reading
    // stops at offset 14, after the last digit, and the pixels start at 15.
    const size_t start = static_cast<size_t>(in.tellg()) + 1;
    // Samples above 255 take two bytes, high byte first, so stepping by sampleBytes lands on the
    // high byte: 0x12 0x34 is stored as 0x12.
    const size_t sampleBytes = maxValue > 255 ? 2 : 1;
    const size_t samples = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    // Checked before the copy, so the loop below stays inside the data.
    if (data.size() < start + samples * sampleBytes)
        throw std::runtime_error("screenshot cut short: " + path);
    Image image;
    image.width = width;
    image.height = height;
    image.rgb.resize(samples);
    for (size_t i = 0; i < samples; ++i)
        image.rgb[i] = static_cast<uint8_t>(data[start + i * sampleBytes]);
    return image;
}

std::string Hex(uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", colour);
    return text;
}

} // namespace

// Like the three lookups below, returns a pointer into this state: keep the ViewerState in a
// variable while using it. Null means that no such widget was reported.
const Widget* ViewerState::Menu(const std::string& text) const {
    return Named(menus, text);
}
const Widget* ViewerState::Item(const std::string& text) const {
    return Named(items, text);
}
const Widget* ViewerState::Button(const std::string& text) const {
    return Named(buttons, text);
}
const Widget* ViewerState::Control(const std::string& text) const {
    return Named(controls, text);
}

// Rows are stored top to bottom with three bytes per pixel, and the result is packed as 0xRRGGBB.
// In an image 176 wide, (2, 1) starts at byte (176 + 2) * 3 = 534. The caller keeps x and y inside
// the image; PictureDifference checks this first.
uint32_t Image::At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3;
    return (uint32_t(rgb[i]) << 16) | (uint32_t(rgb[i + 1]) << 8) | rgb[i + 2];
}

// Returns once the server has reported its display number, so a viewer can connect straight away.
XServer::XServer(int width, int height, const std::vector<std::string>& options) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    // Only the copy the server gets as descriptor 3 stays open across its start.
    const int high = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    ::close(fds[1]);
    // A descriptor of 10 or above cannot collide with 0 to 3, which Spawn reassigns in the child.
    fds[1] = high;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The server picks a free display number and writes it to descriptor 3.
    std::vector<std::string> argv{"Xvfb", "-displayfd", "3",   "-screen", "0",
                                  screen, "-nolisten",  "tcp", "-noreset"};
    argv.insert(argv.end(), options.begin(), options.end());
    m_pid = Spawn(argv, CurrentEnvironment(), "", fds[1]);
    ::close(fds[1]);
    std::string number;
    char c = 0;
    // Blocks until the newline or end of file. End of file can arrive because the parent has just
    // closed its own write end; with that still open, a server that died early would leave this
    // read waiting forever.
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.empty()) {
        // The destructor does not run for an object whose constructor throws, so the child is
        // stopped here.
        Stop(m_pid);
        throw std::runtime_error("Xvfb did not start");
    }
    m_display = ":" + number;
}

XServer::~XServer() {
    Stop(m_pid);
}

// Runs a program to its end and returns its exit code, 128 plus the signal number, or -1 after
// stopping it at the time limit. A program that cannot be started throws.
int RunProgram(const std::vector<std::string>& argv, const Environment& env,
               const std::string& outputFile) {
    const pid_t pid = Spawn(argv, env, outputFile);
    const std::optional<int> status = WaitForPid(pid, kWaitLimit);
    if (!status) {
        Stop(pid);
        return -1;
    }
    return *status;
}

// The first call installs the build into a temporary folder and later calls reuse it. The folder
// is declared first because the installation writes into it. If that throws, the static stays
// uninitialised and the next call tries again.
const std::string& InstalledPrefix() {
    static TempDir folder;
    static const std::string prefix = [] {
        const std::string p = folder.File("prefix");
        const int status =
            RunProgram({OSTRAND_CMAKE_COMMAND, "--install", OSTRAND_BUILD_DIR, "--prefix", p},
                       CurrentEnvironment(), folder.File("install.log"));
        if (status != 0)
            throw std::runtime_error("cmake --install failed: " +
                                     ReadFile(folder.File("install.log")));
        return p;
    }();
    return prefix;
}

Viewer::Viewer(const XServer& server, const TempDir& workDir, std::vector<std::string> words,
               Environment extra) {
    m_stateFile = workDir.File("viewer-state.txt");
    m_outputFile = workDir.File("viewer-output.txt");
    m_scratch = workDir.File("screenshot.ppm");
    // A state file left by an earlier viewer in the same folder would otherwise pass for this
    // one's and supply a dead window id.
    std::remove(m_stateFile.c_str());
    m_env = CurrentEnvironment();
    // The viewer sees a desktop session of its own: its display, its settings, no scaling.
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "XAUTHORITY",
                             "WAYLAND_DISPLAY", "QT_ENABLE_HIGHDPI_SCALING"})
        m_env.erase(name);
    m_env["DISPLAY"] = server.Display();
    m_env["QT_QPA_PLATFORM"] = "xcb";
    m_env["XDG_CONFIG_HOME"] = workDir.File("config");
    m_env["OSTRAND_TEST_STATE_FILE"] = m_stateFile;
    // Applied last, so a test can override the settings above or bring back a variable just
    // erased.
    for (const auto& [name, value] : extra)
        m_env[name] = value;
    std::vector<std::string> argv{InstalledPrefix() + "/bin/ostrand"};
    argv.insert(argv.end(), words.begin(), words.end());
    // Starting in workDir lets tests name their clips without a path.
    m_pid = Spawn(argv, m_env, m_outputFile, -1, workDir.Path().string());
}

Viewer::~Viewer() {
    Stop(m_pid);
}

ViewerState Viewer::State() const {
    return ParseState(ReadFile(m_stateFile));
}

// Returns the very state that met the condition, so a caller can use its widgets and positions
// without reading again. On a timeout or an early end of the viewer it records a failure and
// throws E2eGiveUp, so the steps that depend on the condition do not run.
ViewerState Viewer::WaitFor(const std::function<bool(const ViewerState&)>& holds,
                            const std::string& what, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    ViewerState state;
    for (;;) {
        state = State();
        if (holds(state)) return state;
        if (std::chrono::steady_clock::now() > end) break;
        // Notices a crash or early exit at once instead of using up the whole time limit, and
        // reports what the program printed.
        if (WaitForPid(m_pid, 0ms)) {
            ADD_FAILURE() << "the viewer ended while waiting for " << what << "; it wrote:\n"
                          << Output();
            throw E2eGiveUp(what);
        }
        std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "timed out waiting for " << what << "; the last state read:\n"
                  << ReadFile(m_stateFile);
    throw E2eGiveUp(what);
}

// Also stores the id for the methods that address the window directly. Calling it again reads a
// fresh state.
ViewerState Viewer::WaitForWindow() {
    ViewerState s = WaitFor([](const ViewerState& s) { return s.windowId != 0; }, "the window");
    m_windowId = s.windowId;
    return s;
}

// Runs with the viewer's environment, whose DISPLAY sends the input to the private server.
int Viewer::Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return RunProgram(args, m_env);
}

void Viewer::Focus() {
    // No window manager runs: the keyboard focus is given to the window directly, to an open
    // dialog rather than to the window behind it (a message box may come before the window).
    const ViewerState s = State();
    unsigned long target = s.modal ? s.modalId : 0;
    if (target == 0) {
        // The wait is confined to this branch: an open dialog can be given the focus before a main
        // window exists.
        if (m_windowId == 0) WaitForWindow();
        target = m_windowId;
    }
    Xdotool({"windowfocus", "--sync", std::to_string(target)});
}

void Viewer::Key(const std::string& keys) {
    Focus();
    EXPECT_EQ(Xdotool({"key", "--clearmodifiers", keys}), 0) << "xdotool key " << keys;
}

void Viewer::Type(const std::string& text) {
    // A dialog the state report shows may not have the keyboard yet: give it the focus first, as
    // Key does, so that no character reaches the window behind it and is lost.
    Focus();
    EXPECT_EQ(Xdotool({"type", "--delay", "20", text}), 0) << "xdotool type " << text;
}

void Viewer::Click(int globalX, int globalY) {
    EXPECT_EQ(Xdotool({"mousemove", "--sync", std::to_string(globalX), std::to_string(globalY),
                       "click", "1"}),
              0);
}

// Moves in eight steps so that the window sees motion while the button is held, not a single jump.
// Going from 100 to 180 passes 110, 120 and so on; the division may round the steps between, but
// the last one lands exactly on the target.
void Viewer::Drag(int fromX, int fromY, int toX, int toY) {
    const auto at = [](int v) { return std::to_string(v); };
    EXPECT_EQ(Xdotool({"mousemove", "--sync", at(fromX), at(fromY), "mousedown", "1"}), 0);
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i)
        EXPECT_EQ(Xdotool({"mousemove", "--sync", at(fromX + (toX - fromX) * i / kSteps),
                           at(fromY + (toY - fromY) * i / kSteps)}),
                  0);
    EXPECT_EQ(Xdotool({"mouseup", "1"}), 0);
}

void Viewer::MovePointer(int globalX, int globalY) {
    EXPECT_EQ(Xdotool({"mousemove", "--sync", std::to_string(globalX), std::to_string(globalY)}),
              0);
}

void Viewer::Wheel(int globalX, int globalY, int notches, const std::string& modifier) {
    // X reports a wheel notch as a click of button 4 (away from the user) or 5 (towards). The
    // move is not waited for: a pointer already there would keep --sync waiting, and the server
    // handles the move before the clicks that follow it anyway.
    std::vector<std::string> args{"mousemove", std::to_string(globalX), std::to_string(globalY)};
    // The modifier, the clicks and the release go into one xdotool call, which carries them out in
    // order. With "ctrl" and -3 notches it holds ctrl, clicks button 5 three times and lets go.
    if (!modifier.empty()) args.insert(args.end(), {"keydown", modifier});
    args.insert(args.end(), {"click", "--repeat", std::to_string(std::abs(notches)), "--delay",
                             "50", notches > 0 ? "4" : "5"});
    if (!modifier.empty()) args.insert(args.end(), {"keyup", modifier});
    EXPECT_EQ(Xdotool(args), 0);
}

// The item's position is looked up in a second state, taken after the click on the title, since
// the item has to be on the screen before it can be clicked. Texts are given as the state reports
// them, ampersand included.
void Viewer::ClickMenu(const std::string& menu, const std::string& item) {
    const ViewerState s =
        WaitFor([&](const ViewerState& s) { return s.Menu(menu) != nullptr; }, "the menu " + menu);
    const Widget* title = s.Menu(menu);
    if (!title) return;
    Click(title->rect.CentreX(), title->rect.CentreY());
    const ViewerState open = WaitFor([&](const ViewerState& s) { return s.Item(item) != nullptr; },
                                     "the menu item " + item);
    if (const Widget* entry = open.Item(item)) Click(entry->rect.CentreX(), entry->rect.CentreY());
}

// Does not wait for the new size to take effect; a caller that depends on it has to wait for the
// state or the screen.
void Viewer::Resize(int width, int height) {
    if (m_windowId == 0) WaitForWindow();
    Xdotool(
        {"windowsize", std::to_string(m_windowId), std::to_string(width), std::to_string(height)});
}

void Viewer::ClickButton(const std::string& text) {
    const ViewerState s = WaitFor([&](const ViewerState& s) { return s.Button(text) != nullptr; },
                                  "the button " + text);
    if (const Widget* button = s.Button(text))
        Click(button->rect.CentreX(), button->rect.CentreY());
}

Image Viewer::Screenshot() {
    if (m_windowId == 0) WaitForWindow();
    return ScreenshotOf(std::to_string(m_windowId));
}

Image Viewer::ScreenshotOf(const std::string& window) {
    // Ensures that the picture read below was written by this call and is not an earlier
    // screenshot.
    std::remove(m_scratch.c_str());
    const int status = RunProgram({"import", "-window", window, "ppm:" + m_scratch}, m_env);
    if (status != 0) throw std::runtime_error("import failed to take a screenshot");
    return ReadPpm(m_scratch);
}

std::string Viewer::WaitForScreen(const ScreenCheck& difference) {
    if (m_windowId == 0) WaitForWindow();
    return WaitForScreenOf(std::to_string(m_windowId), difference);
}

// Captures the root window, so dialogs and menus outside the main window are in the picture too.
std::string Viewer::WaitForWholeScreen(const ScreenCheck& difference) {
    return WaitForScreenOf("root", difference);
}

// The check returns an empty string for a match and a description otherwise. At the time limit the
// last description is returned rather than thrown, which leaves the reporting to the caller. State
// and screenshot are taken one after the other and may disagree during a change; the next round
// compares a new pair.
std::string Viewer::WaitForScreenOf(const std::string& window, const ScreenCheck& difference) {
    const auto end = std::chrono::steady_clock::now() + kWaitLimit;
    for (;;) {
        const ViewerState s = State();
        const std::string found = difference(s, ScreenshotOf(window));
        if (found.empty() || std::chrono::steady_clock::now() > end) return found;
        std::this_thread::sleep_for(50ms);
    }
}

void Viewer::ExpectPicture(const Image& expected, int zoom, const std::string& what) {
    const std::string difference = WaitForScreen([&](const ViewerState& s, const Image& screen) {
        // The picture stands 5 pixels in from the view's outer corner, its border included.
        const int x0 = s.view.x + 5, y0 = s.view.y + 5;
        std::string found = PictureDifference(screen, x0, y0, expected, zoom);
        // Matching pixels are not enough: the picture's right and bottom edges must also lie
        // inside the client area. A 176x144 picture at zoom 2 in a view at (0, 30) starts at (5,
        // 35) and must end by (357, 323).
        if (found.empty() && (x0 + expected.width * zoom > s.viewClient.x + s.viewClient.width ||
                              y0 + expected.height * zoom > s.viewClient.y + s.viewClient.height))
            found = "the picture reaches past the view's client area";
        return found;
    });
    if (difference.empty()) return;
    ADD_FAILURE() << what << ": " << difference;
    throw E2eGiveUp(what);
}

std::optional<int> Viewer::WaitForExit(std::chrono::milliseconds limit) {
    const std::optional<int> status = WaitForPid(m_pid, limit);
    // The process has been collected, so its number is forgotten and the destructor's Stop does
    // nothing.
    if (status) m_pid = -1;
    return status;
}

std::string Viewer::Output() const {
    return ReadFile(m_outputFile);
}

// Describes the first differing pixel, going row by row, or returns an empty string when the
// pictures agree. Colours must match exactly.
std::string PictureDifference(const Image& screen, int x0, int y0, const Image& expected,
                              int zoom) {
    const int w = expected.width * zoom, h = expected.height * zoom;
    // Besides giving a clearer message, this keeps the reads of the screen below within the image.
    if (x0 < 0 || y0 < 0 || x0 + w > screen.width || y0 + h > screen.height)
        return "the picture (" + std::to_string(w) + "x" + std::to_string(h) + " at " +
               std::to_string(x0) + "," + std::to_string(y0) + ") does not fit the window of " +
               std::to_string(screen.width) + "x" + std::to_string(screen.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer division maps each zoom-by-zoom block to one expected pixel: at zoom 2, (5,
            // 3) is compared with (2, 1).
            const uint32_t want = expected.At(x / zoom, y / zoom);
            const uint32_t got = screen.At(x0 + x, y0 + y);
            if (want != got)
                return "picture pixel (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                       Hex(got) + " on the screen, " + Hex(want) + " expected";
        }
    return "";
}
