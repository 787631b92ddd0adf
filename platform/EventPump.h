// Waiting on the user-interface thread while its events keep flowing, and showing a message once
// control is back in its event loop.
#pragma once

#include <functional>
#include <string>

class CWnd;

// Dispatches the calling thread's events, sleeping while there are none, until `done()` holds.
// `done` is checked before every wait. Another thread that makes it true without sending an event
// calls a waker from MakeEventPumpWaker afterwards, so the wait ends.
void DispatchEventsUntil(const std::function<bool()>& done);

// Whether the calling thread is inside DispatchEventsUntil: an event handled now runs in the middle
// of an operation that waits (for the playback thread to stop), not in the event loop.
bool InsideEventWait();

// Runs `action` now, or, when called inside a wait, once the outermost wait has ended and control
// is back in the event loop: an action that would pull state from under the waiting operation
// (closing the window) waits its turn.
void RunOutsideEventWaits(std::function<void()> action);

// A function any thread may call, any number of times, to have the calling thread's
// DispatchEventsUntil look at its condition again. Valid while that thread's event loop exists.
std::function<void()> MakeEventPumpWaker();

// Shows `text` in a message box (OK button) once the calling thread is back in its event loop,
// after the event being handled now; never if `owner` is destroyed first.
void AfxMessageBoxWhenIdle(const std::string& text, unsigned type, CWnd* owner);
