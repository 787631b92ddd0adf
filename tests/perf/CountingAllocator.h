// Every allocation of the process, counted while a test asks, and traced to the code that caused
// it. The global operators new and delete and the C allocation functions are replaced by forms
// that count and then call glibc's own allocator.
//
// An allocation is the program's when the last frame of the program's own code on its call stack
// (code linked into the test executable) made it, directly or through any library function, and
// the toolkit's when that frame called one of the toolkit's painting entry points (see
// IsToolkitPaintEntry): what Qt allocates to schedule, begin and finish a paint is Qt's cost of
// painting at all, which no drawing technique of ours can avoid. An allocation with none of the
// program's code on its stack belongs to a thread of the toolkit's own.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace counting {

struct Counts {
    uint64_t program = 0;          // made by the program's code, or by a library function it called
    uint64_t toolkit = 0;          // made inside one of the toolkit's painting entry points
    uint64_t bytes = 0;            // of all of them
    std::string firstProgramStack; // the call stack of the program's first one
    // The program's, by the library function its code called ("(allocated directly)" when none).
    std::map<std::string, uint64_t> programByCallee;
};

// Counts from now on, on every thread, until Stop; returns what was counted since Start.
void Start();
Counts Stop();

// Where the program's own allocations among `counts` came from: each function it called with its
// count, then the first one's stack.
std::string DescribeProgramAllocations(const Counts& counts);

// Whether `symbol`, a mangled name, is one of Qt's entry points for scheduling or running a
// paint: QWidget::repaint and update, QPainter's construction, begin, end and destruction, its
// drawing of text (laid out and shaped on every call), a Qt widget class's own paintEvent, a
// slider's new value (its accessibility notice looks it up in a cache that returns a list) or
// its thumb moved without one (which only schedules its repaint), and the event loop
// that a test waits in (a handler of the program's run from there is still the program's).
bool IsToolkitPaintEntry(const char* symbol);

} // namespace counting
