#include "tests/perf/CountingAllocator.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<bool> g_counting{false};
std::mutex g_lock; // guards the counts and the first stack
counting::Counts g_counts;
thread_local bool t_inside = false; // this thread is already tracing an allocation

// The executable's own code: the address range of its loaded segments.
struct Range {
    uintptr_t begin = UINTPTR_MAX, end = 0;
};

const Range& ExecutableRange() {
    static const Range range = [] {
        Range r;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) {
                auto* r = static_cast<Range*>(data);
                if (info->dlpi_name && info->dlpi_name[0] != '\0') return 0; // a library
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                    if (segment.p_type != PT_LOAD) continue;
                    const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                    r->begin = std::min(r->begin, start);
                    r->end = std::max(r->end, uintptr_t(start + segment.p_memsz));
                }
                return 1; // the executable comes first
            },
            &r);
        return r;
    }();
    return range;
}

bool InExecutable(const void* address) {
    const auto a = reinterpret_cast<uintptr_t>(address);
    return a >= ExecutableRange().begin && a < ExecutableRange().end;
}

const char* SymbolAt(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) != 0 && info.dli_sname ? info.dli_sname : "";
}

std::string Describe(void* const* frames, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        dladdr(frames[i], &info);
        text += "  ";
        text += info.dli_sname ? info.dli_sname : "?";
        text += " (";
        text += info.dli_fname ? info.dli_fname : "?";
        text += ")\n";
    }
    return text;
}

// `caller` is the return address into the function that called the allocator.
void Count(size_t bytes, const void* caller) {
    if (!g_counting.load(std::memory_order_relaxed) || t_inside) return;
    t_inside = true;
    bool toolkit = false;
    const char* callee = nullptr; // the library function the program called, if any
    void* frames[64];
    int n = 0;
    if (!InExecutable(caller)) {
        // Past the allocator's own frames, up to the last of the program's frames, whose callee
        // decides.
        n = backtrace(frames, 64);
        int i = 0;
        while (i < n && frames[i] != caller)
            ++i;
        while (i < n && !InExecutable(frames[i]))
            ++i;
        callee = i == n ? "" : SymbolAt(frames[i - 1]);
        toolkit = i == n || counting::IsToolkitPaintEntry(callee);
    }
    {
        std::lock_guard lock(g_lock);
        g_counts.bytes += bytes;
        if (toolkit) {
            ++g_counts.toolkit;
        } else {
            if (++g_counts.program == 1) {
                if (n == 0) n = backtrace(frames, 64);
                g_counts.firstProgramStack = Describe(frames, n);
            }
            ++g_counts.programByCallee[callee ? callee : "(allocated directly)"];
        }
    }
    t_inside = false;
}

} // namespace

namespace counting {

void Start() {
    ExecutableRange();
    void* warm[2];
    backtrace(warm, 2); // loads what backtrace needs before anything is counted
    {
        std::lock_guard lock(g_lock);
        g_counts = Counts{};
    }
    g_counting = true;
}

Counts Stop() {
    g_counting = false;
    std::lock_guard lock(g_lock);
    return g_counts;
}

std::string DescribeProgramAllocations(const Counts& counts) {
    std::string text = "by the function called:\n";
    for (const auto& [callee, n] : counts.programByCallee)
        text += "  " + std::to_string(n) + " in " + callee + "\n";
    return text + "the first one from:\n" + counts.firstProgramStack;
}

bool IsToolkitPaintEntry(const char* symbol) {
    static const char* const kEntries[] = {"_ZN7QWidget7repaintEv",
                                           "_ZN7QWidget7repaintERK5QRect",
                                           "_ZN7QWidget6updateEv",
                                           "_ZN7QWidget6updateERK5QRect",
                                           "_ZN8QPainterC1EP12QPaintDevice",
                                           "_ZN8QPainterC2EP12QPaintDevice",
                                           "_ZN8QPainterD1Ev",
                                           "_ZN8QPainterD2Ev",
                                           "_ZN8QPainter5beginEP12QPaintDevice",
                                           "_ZN8QPainter3endEv"};
    for (const char* entry : kEntries)
        if (std::strcmp(symbol, entry) == 0) return true;
    // A slider's new value, as the position slider takes at every step of the user's:
    // QAbstractSlider::setValue sends an accessibility notice, which looks the slider up in Qt's
    // accessibility cache (a lookup that returns a list) whether or not accessibility is on.
    if (std::strcmp(symbol, "_ZN15QAbstractSlider8setValueEi") == 0) return true;
    // A slider's thumb moved without a new value (as the position slider follows playback):
    // QAbstractSlider::setSliderPosition then only schedules the slider's repaint, through
    // QWidget::update.
    if (std::strcmp(symbol, "_ZN15QAbstractSlider17setSliderPositionEi") == 0) return true;
    // Text: QPainter::drawText in all its forms lays the text out and shapes it afresh each time.
    if (std::strncmp(symbol, "_ZN8QPainter8drawText", 21) == 0) return true;
    const std::string_view name(symbol);
    // The event loop a test waits in, whichever of its layers the test's code called: what Qt
    // does there with none of the program's code beneath is its own.
    if (name.starts_with("_ZN") && name.find("13processEventsE6QFlagsIN10QEventLoop") != name.npos)
        return true;
    // A Qt widget class painting itself, as the program's widgets let their base classes do.
    return name.starts_with("_ZN") && name.find('Q') < 6 &&
           name.ends_with("10paintEventEP11QPaintEvent");
}

} // namespace counting

#define CALLER __builtin_return_address(0)

extern "C" {
void* malloc(size_t bytes) {
    Count(bytes, CALLER);
    return __libc_malloc(bytes);
}
void* calloc(size_t count, size_t size) {
    Count(count * size, CALLER);
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t bytes) {
    Count(bytes, CALLER);
    return __libc_realloc(p, bytes);
}
void free(void* p) {
    __libc_free(p);
}
void* memalign(size_t alignment, size_t bytes) {
    Count(bytes, CALLER);
    return __libc_memalign(alignment, bytes);
}
void* aligned_alloc(size_t alignment, size_t bytes) {
    Count(bytes, CALLER);
    return __libc_memalign(alignment, bytes);
}
int posix_memalign(void** p, size_t alignment, size_t bytes) {
    Count(bytes, CALLER);
    *p = __libc_memalign(alignment, bytes);
    return *p ? 0 : ENOMEM;
}
}

namespace {

// Not inlined, so that the caller handed in is the one of the operator that called it.
[[gnu::noinline]] void* Allocate(size_t bytes, const void* caller) {
    Count(bytes, caller);
    return __libc_malloc(bytes ? bytes : 1);
}

[[gnu::noinline]] void* AllocateAligned(size_t alignment, size_t bytes, const void* caller) {
    Count(bytes, caller);
    return __libc_memalign(alignment, bytes ? bytes : 1);
}

} // namespace

void* operator new(size_t bytes) {
    if (void* p = Allocate(bytes, CALLER)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t bytes) {
    if (void* p = Allocate(bytes, CALLER)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
    return Allocate(bytes, CALLER);
}
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept {
    return Allocate(bytes, CALLER);
}
void* operator new(size_t bytes, std::align_val_t alignment) {
    if (void* p = AllocateAligned(size_t(alignment), bytes, CALLER)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t bytes, std::align_val_t alignment) {
    if (void* p = AllocateAligned(size_t(alignment), bytes, CALLER)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size_t(alignment), bytes, CALLER);
}
void* operator new[](size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size_t(alignment), bytes, CALLER);
}
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, size_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, size_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    __libc_free(p);
}
