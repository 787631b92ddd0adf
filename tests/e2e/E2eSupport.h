// Driving the installed viewer in a real X server, as a user would: a private Xvfb display, the
// program started from the installed layout, keys and mouse clicks through xdotool, screenshots
// through ImageMagick's import, and the program's own state report (OSTRAND_TEST_STATE_FILE) for
// the texts and the places of its widgets.
#pragma once

#include "tests/support/TempDir.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;

// Generous: the sanitizer builds start and paint several times slower.
inline constexpr std::chrono::milliseconds kWaitLimit = 30s;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    int CentreX() const { return x + width / 2; }
    int CentreY() const { return y + height / 2; }
};

// Thrown once a failure has been reported and the rest of the test could only wait in vain: the
// test ends there, and its viewer and X server are stopped.
class E2eGiveUp : public std::runtime_error {
public:
    explicit E2eGiveUp(const std::string& what) : std::runtime_error("gave up at: " + what) {}
};

// A named widget of the report: a menu title, an item of the open menu, a toolbar button.
struct Widget {
    std::string text;
    Rect rect; // global
    bool enabled = false;
    bool checked = false;
};

// The PSNR plot's window, as the report gives it.
struct PlotState {
    bool shown = false;
    Rect values; // global: where the values are drawn
    int64_t frames = 0;
    double lowDb = 0, highDb = 0; // from the bottom of `values` to its top
    Rect strip;                   // global: where identical frames are marked
    int64_t marked = 0, measured = 0;
    bool computing = false;
    std::string status;
};

// One reading of the program's state report.
struct ViewerState {
    unsigned long windowId = 0;
    Rect window; // global rectangle of the client area
    std::string title;
    std::vector<std::string> panes;
    Rect view;       // the view's outer rectangle, inside the window
    Rect viewClient; // the view's client area, inside the window
    // How the view's pictures reach the X server: "shared memory" (the view's own images) or
    // "backing store" (Qt's).
    std::string presenter;
    std::vector<Widget> menus, items, buttons;
    std::vector<Widget> fields, controls; // edit fields and buttons of the open dialog
    bool modal = false;                   // a dialog or message box is open
    unsigned long modalId = 0;
    std::string modalTitle, modalText;

    std::vector<bool> paneWhole; // whether a pane shows the whole of its text
    Widget slider;               // the position slider; its rect is empty when it is not shown
    int sliderMinimum = 0, sliderMaximum = 0, sliderValue = 0;
    PlotState plot;

    std::string Pane(size_t index) const { return index < panes.size() ? panes[index] : ""; }
    bool PaneWhole(size_t index) const { return index < paneWhole.size() && paneWhole[index]; }
    const Widget* Menu(const std::string& text) const;
    const Widget* Item(const std::string& text) const;
    const Widget* Button(const std::string& text) const;
    const Widget* Control(const std::string& text) const;
};

// Pixels as the screen shows them, top row first.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int x, int y) const; // 0xRRGGBB
};

// A private X server on a display number of its own, stopped with the object.
class XServer {
public:
    // `options` are the server's own: ("-extension", "MIT-SHM") leaves an extension out.
    explicit XServer(int width = 1920, int height = 1080,
                     const std::vector<std::string>& options = {});
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

using Environment = std::map<std::string, std::string>;

// Runs a program to its end and returns its exit code; its output goes to `outputFile` if named.
int RunProgram(const std::vector<std::string>& argv, const Environment& env,
               const std::string& outputFile = "");

// The installed layout of this build, made once per test program under a folder of its own.
const std::string& InstalledPrefix();

// One run of the installed viewer on `server`, with a settings folder and a state report of its
// own. Words are passed as on a command line; the working folder is `workDir`.
class Viewer {
public:
    Viewer(const XServer& server, const TempDir& workDir, std::vector<std::string> words,
           Environment extra = {});
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // The state once `holds` is true of it; fails the test and ends it (E2eGiveUp) on timing
    // out or when the viewer ends.
    ViewerState WaitFor(const std::function<bool(const ViewerState&)>& holds,
                        const std::string& what, std::chrono::milliseconds limit = kWaitLimit);
    ViewerState WaitForWindow();
    ViewerState State() const;

    // Keys in xdotool's names ("space", "period", "Right", "ctrl+o"), typed into the window, or
    // into its dialog while one is open.
    void Key(const std::string& keys);
    // Text typed as characters into the window, or into its dialog while one is open (the field
    // that has the dialog's focus).
    void Type(const std::string& text);
    void Click(int globalX, int globalY);
    // Presses the left button at one point, moves to the other in small steps, and releases it.
    void Drag(int fromX, int fromY, int toX, int toY);
    void MovePointer(int globalX, int globalY);
    // Turns the wheel `notches` notches away from the user (towards the user when negative) at
    // the given point, with `modifier` ("ctrl", or empty) held.
    void Wheel(int globalX, int globalY, int notches, const std::string& modifier = "");
    void ClickMenu(const std::string& menu, const std::string& item);
    void ClickButton(const std::string& text);
    // The window's client area resized, as a window manager would.
    void Resize(int width, int height);

    Image Screenshot();
    // The window's pixels reach the screen some time after the report's texts change:
    // screenshots are taken until `difference` finds nothing in one (it returns "") or the wait's
    // limit has passed. Returns the last difference found, "" when the screen came right.
    using ScreenCheck = std::function<std::string(const ViewerState&, const Image&)>;
    std::string WaitForScreen(const ScreenCheck& difference);
    // The same over the whole screen, in global coordinates: for what another window of the
    // program shows.
    std::string WaitForWholeScreen(const ScreenCheck& difference);
    // Waits until the picture at the view's outer corner plus the margin equals `expected`
    // (doubled when `zoom` is 2), the whole of it inside the view's client area; fails and ends
    // the test with the first difference otherwise.
    void ExpectPicture(const Image& expected, int zoom, const std::string& what);

    // Waits for the process to end by itself and returns its exit status, or nullopt on timeout.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit = kWaitLimit);
    const Environment& Env() const { return m_env; }
    std::string Output() const; // what the viewer wrote to stdout and stderr

private:
    void Focus();
    Image ScreenshotOf(const std::string& window);
    std::string WaitForScreenOf(const std::string& window, const ScreenCheck& difference);
    int Xdotool(std::vector<std::string> args);

    Environment m_env;
    std::string m_stateFile, m_outputFile, m_scratch;
    pid_t m_pid = -1;
    unsigned long m_windowId = 0;
};

// First difference between the screen's picture at (x0, y0) and `expected` scaled by `zoom`, or
// empty when they are equal.
std::string PictureDifference(const Image& screen, int x0, int y0, const Image& expected, int zoom);
