// SIGTERM and SIGHUP (logout, shutdown, kill) end the viewer as Quit does. The handler only writes
// a byte into a pipe; the event loop watches the pipe and quits from there, where it is safe to
// stop playback, close the files and keep the settings.
#pragma once

#include <functional>

class QObject;

// From now on each SIGTERM or SIGHUP calls `quit` from the event loop of the calling thread, with
// `owner` as its context (nothing is called once it is gone). False when the pipe or the handlers
// could not be set up; the signals then keep their default action.
bool QuitOnTerminationSignals(QObject* owner, std::function<void()> quit);
