/*
 * Plays the source side of an X drag and drop over its own display connection: it takes ownership
 * of the drag selection and leads the target window through enter, position and drop messages.
 * After the position it waits for the target's status, and after the drop for its finished
 * message. The file names travel separately, as the answer to a selection request served inside
 * the waiting loop. A failed step ends the drag and comes back as text.
 */
#include "tests/e2e/XdndSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Sent in the top byte of the second word of XdndEnter: 5 << 24 is 0x05000000.
constexpr long kVersion = 5;

struct Atoms {
    explicit Atoms(Display* d)
        : aware(XInternAtom(d, "XdndAware", False)),
          selection(XInternAtom(d, "XdndSelection", False)),
          enter(XInternAtom(d, "XdndEnter", False)),
          position(XInternAtom(d, "XdndPosition", False)),
          status(XInternAtom(d, "XdndStatus", False)), drop(XInternAtom(d, "XdndDrop", False)),
          finished(XInternAtom(d, "XdndFinished", False)),
          leave(XInternAtom(d, "XdndLeave", False)),
          actionCopy(XInternAtom(d, "XdndActionCopy", False)),
          uriList(XInternAtom(d, "text/uri-list", False)),
          timestamp(XInternAtom(d, "OSTRAND_TEST_TIMESTAMP", False)) {}
    Atom aware, selection, enter, position, status, drop, finished, leave, actionCopy, uriList,
        timestamp;
};

std::string UriList(const std::vector<std::string>& files) {
    std::string list;
    for (const std::string& file : files) {
        list += "file://";
        // Unsigned, because isalnum is undefined for most negative values and %02X would print a
        // sign-extended byte with too many digits.
        for (unsigned char c : file) {
            // Everything but the unreserved characters and the separators is percent-encoded.
            if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
                list += static_cast<char>(c);
            } else {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                list += hex;
            }
        }
        list += "\r\n";
    }
    return list;
}

// Borrows the display connection, which must outlive it, and owns the tiny unmapped window that
// stands for the source of the drag.
class Drag {
public:
    Drag(Display* d, unsigned long target) : m_d(d), m_atoms(d), m_target(target) {
        m_source = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
        // ServerTime waits for a PropertyNotify on this window and would block forever without
        // this mask.
        XSelectInput(d, m_source, PropertyChangeMask);
    }
    ~Drag() { XDestroyWindow(m_d, m_source); }

    std::string Run(int x, int y, const std::vector<std::string>& files) {
        if (!TargetIsAware()) return "the window does not take drops (no XdndAware)";
        const Time time = ServerTime();
        // Selection requests are answered from m_data inside WaitFor, so it must be filled before
        // the first wait.
        m_data = UriList(files);
        XSetSelectionOwner(m_d, m_atoms.selection, m_source, time);
        Send(m_atoms.enter, {static_cast<long>(m_source), kVersion << 24,
                             static_cast<long>(m_atoms.uriList), 0, 0});
        // The root coordinates share one word: x = 300, y = 200 gives 0x012C00C8. The mask keeps a
        // negative y from overwriting the half that holds x.
        Send(m_atoms.position,
             {static_cast<long>(m_source), 0, (long(x) << 16) | (long(y) & 0xffff),
              static_cast<long>(time), static_cast<long>(m_atoms.actionCopy)});
        XEvent status;
        if (!WaitFor(m_atoms.status, &status)) return "no XdndStatus from the window";
        // Bit 0 of the status says whether the target would accept a drop here. If not, XdndLeave
        // ends the drag on the target's side too.
        if (!(status.xclient.data.l[1] & 1)) {
            Send(m_atoms.leave, {static_cast<long>(m_source), 0, 0, 0, 0});
            XFlush(m_d);
            return "the window refused the drop";
        }
        // The target asks for the data after this message, so the wait that follows must also
        // serve its selection request.
        Send(m_atoms.drop, {static_cast<long>(m_source), 0, static_cast<long>(time), 0, 0});
        XEvent finished;
        if (!WaitFor(m_atoms.finished, &finished)) return "no XdndFinished from the window";
        return "";
    }

private:
    bool TargetIsAware() {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        const int r = XGetWindowProperty(m_d, m_target, m_atoms.aware, 0, 1, False, XA_ATOM, &type,
                                         &format, &count, &after, &value);
        const bool aware = r == Success && type == XA_ATOM && count == 1;
        if (value) XFree(value);
        return aware;
    }

    // A timestamp from the server: the time of a change to a property of our own window.
    Time ServerTime() {
        unsigned char none = 0;
        // Replacing the property with zero bytes still raises a PropertyNotify, which carries the
        // server's time.
        XChangeProperty(m_d, m_source, m_atoms.timestamp, XA_STRING, 8, PropModeReplace, &none, 0);
        XEvent e;
        XWindowEvent(m_d, m_source, PropertyChangeMask, &e);
        return e.xproperty.time;
    }

    // The message has room for five longs, so data may hold at most five values; those left out
    // stay zero. With NoEventMask the event goes to the client that created the target window.
    void Send(Atom type, std::initializer_list<long> data) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.display = m_d;
        e.xclient.window = m_target;
        e.xclient.message_type = type;
        e.xclient.format = 32;
        int i = 0;
        for (long value : data)
            e.xclient.data.l[i++] = value;
        XSendEvent(m_d, m_target, False, NoEventMask, &e);
        XFlush(m_d);
    }

    // Hands the file list to the window when it asks for it.
    void AnswerSelectionRequest(const XSelectionRequestEvent& request) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = m_d;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // None tells the requestor that the conversion failed; it is replaced only after the list
        // has been stored in the property the request names.
        reply.xselection.property = None;
        if (request.target == m_atoms.uriList && request.property != None) {
            XChangeProperty(m_d, request.requestor, request.property, m_atoms.uriList, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(m_data.data()),
                            static_cast<int>(m_data.size()));
            reply.xselection.property = request.property;
        }
        XSendEvent(m_d, request.requestor, False, NoEventMask, &reply);
        XFlush(m_d);
    }

    // Handles events until the message arrives or 30 seconds have passed. Other events are
    // discarded after any selection request is answered, and each one overwrites out, so out holds
    // the answer only when the result is true.
    bool WaitFor(Atom message, XEvent* out) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            while (XPending(m_d)) {
                XNextEvent(m_d, out);
                if (out->type == SelectionRequest) AnswerSelectionRequest(out->xselectionrequest);
                if (out->type == ClientMessage && out->xclient.message_type == message) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    Display* m_d;
    Atoms m_atoms;
    Window m_target;
    Window m_source = 0;
    std::string m_data;
};

} // namespace

std::string DropFiles(const std::string& display, unsigned long target, int x, int y,
                      const std::vector<std::string>& files) {
    // Declared before drag, so the connection closes only after Drag's destructor has destroyed
    // its window.
    std::unique_ptr<Display, int (*)(Display*)> d(XOpenDisplay(display.c_str()), XCloseDisplay);
    if (!d) return "cannot open the display " + display;
    Drag drag(d.get(), target);
    return drag.Run(x, y, files);
}
