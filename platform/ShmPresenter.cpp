/*
 * Draws each paint into one of two shared-memory images and puts it in the window over an X
 * connection of its own. Begin hands over the previous paint, makes new images when the size has
 * changed and waits until the server is done with the target. During the paint, WillCover and
 * WillDrawOver shrink or settle the target's list of stale rectangles. End copies in what is left,
 * switches m_target and marks the painted rectangle stale in the other image, so Present finds the
 * finished one at 1 - m_target.
 */
#include "platform/ShmPresenter.h"

#include <QPaintEngine>
#include <QRegion>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>

namespace {

// Replies and events come from the library's allocator, one free each.
template <typename T> struct Freed {
    T* p;
    explicit Freed(T* reply) : p(reply) {}
    // A failed request gives a null reply, which free accepts.
    ~Freed() { std::free(p); }
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Searches every screen, but only visuals listed under `depth`. The result points into the
// connection's setup data, so it is neither freed nor used after the disconnect.
const xcb_visualtype_t* FindVisual(const xcb_setup_t* setup, xcb_visualid_t id, uint8_t depth) {
    for (auto roots = xcb_setup_roots_iterator(setup); roots.rem; xcb_screen_next(&roots))
        for (auto d = xcb_screen_allowed_depths_iterator(roots.data); d.rem; xcb_depth_next(&d)) {
            if (d.data->depth != depth) continue;
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == id) return v.data;
        }
    return nullptr;
}

// Pixels of `depth` are 32-bit words holding red, green and blue as QImage::Format_RGB32 does,
// in the byte order of this machine.
bool LaidOutAsRgb32(const xcb_setup_t* setup, const xcb_visualtype_t& visual, uint8_t depth) {
    if (visual._class != XCB_VISUAL_CLASS_TRUE_COLOR || visual.red_mask != 0xFF0000u ||
        visual.green_mask != 0xFF00u || visual.blue_mask != 0xFFu || (depth != 24 && depth != 32))
        return false;
    const uint8_t order =
        Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != order) return false;
    // A server may store 24-bit pixels in fewer than 32 bits, so the depth alone does not settle
    // the layout.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) return f.data->bits_per_pixel == 32;
    return false;
}

bool ShmUsable(xcb_connection_t* connection) {
    // The connection keeps this reply and frees it itself, hence no Freed around it.
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!shm || !shm->present) return false;
    Freed version(
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    return bool(version);
}

} // namespace

struct CShmPresenter::Segment {
    int id = -1;
    void* memory = nullptr;
    xcb_shm_seg_t seg = 0;
    QImage image;
    bool read = true; // the server has read all it was given of it
    uint16_t putSequence = 0;
    // Parts older than the window: painted into the other image since this one was.
    static constexpr int kStaleRects = 16;
    std::array<QRect, kStaleRects> stale{};
    int staleCount = 0;
};

std::unique_ptr<CShmPresenter> CShmPresenter::Create(const char* displayName, uint32_t window) {
    xcb_connection_t* connection = xcb_connect(displayName, nullptr);
    if (xcb_connection_has_error(connection) || !ShmUsable(connection)) {
        // A connection that failed still has to be disconnected, which frees its object.
        xcb_disconnect(connection);
        return nullptr;
    }
    Freed attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    Freed geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_visualtype_t* visual =
        attributes && geometry ? FindVisual(setup, attributes->visual, geometry->depth) : nullptr;
    if (!visual || !LaidOutAsRgb32(setup, *visual, geometry->depth)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<CShmPresenter>(new CShmPresenter(connection, window, geometry->depth));
}

CShmPresenter::CShmPresenter(xcb_connection_t* connection, uint32_t window, uint8_t depth)
    : m_connection(connection), m_window(window), m_depth(depth) {
    // Extension events are numbered from a base the server assigns, so the completion event's
    // number is known only at run time.
    m_completionEvent =
        xcb_get_extension_data(connection, &xcb_shm_id)->first_event + XCB_SHM_COMPLETION;
    m_gc = xcb_generate_id(connection);
    const uint32_t noExposures = 0;
    xcb_create_gc(connection, m_gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

CShmPresenter::~CShmPresenter() {
    // Comes first because the detach requests need the connection that is closed below.
    Release();
    xcb_free_gc(m_connection, m_gc);
    xcb_disconnect(m_connection);
}

void CShmPresenter::Release() {
    m_unpresented = QRect();
    for (auto& segment : m_segment) {
        if (!segment) continue;
        // The server keeps its own mapping until it has handled the detach, after every put.
        if (segment->seg) xcb_shm_detach(m_connection, segment->seg);
        if (segment->memory) shmdt(segment->memory);
        segment.reset();
    }
    xcb_flush(m_connection);
    // Begin refuses empty sizes, so this one matches no request and the next paint allocates
    // afresh.
    m_size = QSize();
}

// Makes both images or returns false with some perhaps half made; the fields of each segment then
// tell Release what to undo, and Begin calls it.
bool CShmPresenter::Allocate(QSize size) {
    Release();
    const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
    for (auto& segment : m_segment) {
        segment = std::make_unique<Segment>();
        segment->id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (segment->id < 0) return false;
        segment->memory = shmat(segment->id, nullptr, 0);
        // shmat reports failure as -1, not null; the field is set to null so that Release does not
        // detach it.
        if (segment->memory == reinterpret_cast<void*>(-1)) {
            segment->memory = nullptr;
            shmctl(segment->id, IPC_RMID, nullptr);
            return false;
        }
        segment->seg = xcb_generate_id(m_connection);
        // The checked attach waits for the server's answer, so the server has its mapping before
        // the id is removed below. The last argument, 0, lets it write too, as ReadWindow needs.
        Freed error(xcb_request_check(
            m_connection, xcb_shm_attach_checked(m_connection, segment->seg, segment->id, 0)));
        // Removed now, the segment goes once both sides have let it go, however this one ends.
        shmctl(segment->id, IPC_RMID, nullptr);
        if (error) {
            segment->seg = 0;
            return false;
        }
        segment->image = QImage(static_cast<uchar*>(segment->memory), size.width(), size.height(),
                                qsizetype{4} * size.width(), QImage::Format_RGB32);
    }
    m_size = size;
    // Neither image holds what the window shows: the first paint brings what it leaves as it was
    // from the window itself.
    for (auto& segment : m_segment) {
        segment->stale[0] = segment->image.rect();
        segment->staleCount = 1;
    }
    m_windowIsSource = true;
    return true;
}

// Takes events off the connection until this segment is free, noting those for the other segment
// as well, since an event taken is not seen again. Begin waits here before an image is reused, so
// a segment has at most one put outstanding.
bool CShmPresenter::WaitUntilRead(Segment& segment) {
    while (!segment.read) {
        Freed event(xcb_wait_for_event(m_connection));
        if (!event) return false;
        const uint8_t type = event->response_type & 0x7F;
        for (auto& s : m_segment) {
            if (type == m_completionEvent &&
                reinterpret_cast<const xcb_shm_completion_event_t*>(event.p)->shmseg == s->seg)
                s->read = true;
            // A put the server refused (the window gone) completes nothing.
            if (type == 0 && event->sequence == s->putSequence) s->read = true;
        }
    }
    return true;
}

// The server writes the pixels into the segment before it replies, so waiting for the reply is
// what makes them readable.
bool CShmPresenter::ReadWindow(const QRect& rect, Segment& into) {
    Freed reply(xcb_shm_get_image_reply(
        m_connection,
        xcb_shm_get_image(m_connection, m_window, int16_t(rect.left()), int16_t(rect.top()),
                          uint16_t(rect.width()), uint16_t(rect.height()), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, into.seg, 0),
        nullptr));
    return bool(reply);
}

QImage* CShmPresenter::Begin(const QRegion& region, QSize size) {
    // Positions are sent as signed 16-bit numbers, which end at 32767.
    if (size.isEmpty() || size.width() > 0x7FFF || size.height() > 0x7FFF) return nullptr;
    // Must precede Allocate, which drops the old images and any paint not handed over; the window
    // then holds that paint when CatchUp reads it back. At an unchanged size, End would overwrite
    // m_unpresented.
    Present();
    if (size != m_size && !Allocate(size)) {
        Release();
        return nullptr;
    }
    Segment& target = *m_segment[size_t(m_target)];
    if (!WaitUntilRead(target)) return nullptr;
    m_region = region;
    m_painted = region.boundingRect() & target.image.rect();
    m_painting = true;
    target.image.paintEngine()->setSystemClip(region);
    return &target.image;
}

void CShmPresenter::Stale(Segment& segment, const QRect& rect) {
    if (rect.isEmpty()) return;
    if (segment.staleCount < Segment::kStaleRects) {
        segment.stale[size_t(segment.staleCount++)] = rect;
        return;
    }
    // Copying more than changed is harmless: the other image shows the window everywhere.
    QRect all = rect;
    for (const QRect& r : segment.stale)
        all |= r;
    segment.staleCount = 1;
    segment.stale[0] = all;
}

// Cuts the covered area out of each stale rectangle, so pixels about to be overwritten are not
// copied first.
void CShmPresenter::WillCover(const QRect& rect) {
    if (!m_painting) return;
    // Only a paint of one rectangle is known to write all of `rect` inside it.
    if (m_region.rectCount() != 1) {
        CatchUp();
        return;
    }
    const QRect cover = rect & m_region.boundingRect();
    Segment& target = *m_segment[size_t(m_target)];
    // Built aside, so that target.stale is still complete if the list overflows and CatchUp has to
    // work from it.
    std::array<QRect, Segment::kStaleRects> left{};
    int count = 0;
    for (int i = 0; i < target.staleCount; ++i) {
        const QRect s = target.stale[size_t(i)];
        const QRect c = s & cover;
        QRect parts[4];
        int n = 0;
        if (c.isEmpty())
            parts[n++] = s;
        else {
            // Full-width strips above and below, then the pieces left and right of the cover.
            // Stale 100x100 at (0, 0) with a cover of 50x40 at (20, 30) leaves 100x30 at the top,
            // 100x30 from y 70, 20x40 at the left and 30x40 from x 70.
            parts[n++] = QRect(s.left(), s.top(), s.width(), c.top() - s.top());
            parts[n++] = QRect(s.left(), c.bottom() + 1, s.width(), s.bottom() - c.bottom());
            parts[n++] = QRect(s.left(), c.top(), c.left() - s.left(), c.height());
            parts[n++] = QRect(c.right() + 1, c.top(), s.right() - c.right(), c.height());
        }
        for (int p = 0; p < n; ++p) {
            if (parts[p].isEmpty()) continue;
            // Nothing has been drawn into what is still stale: copying it all now is safe.
            if (count == Segment::kStaleRects) {
                CatchUp();
                return;
            }
            left[size_t(count++)] = parts[p];
        }
    }
    target.stale = left;
    target.staleCount = count;
}

void CShmPresenter::WillDrawOver() {
    if (m_painting) CatchUp();
}

// Reading the other image is fine while the server copies from it, as neither changes it. Writing
// into it, as the window case does, is fine only because no put has been made from these images
// yet.
void CShmPresenter::CatchUp() {
    Segment& target = *m_segment[size_t(m_target)];
    Segment& other = *m_segment[size_t(1 - m_target)];
    for (int i = 0; i < target.staleCount; ++i) {
        const QRect r = target.stale[size_t(i)] & target.image.rect();
        if (r.isEmpty()) continue;
        if (!m_windowIsSource) {
            CopyRows(other.image.constBits(), other.image.bytesPerLine(), r.topLeft(), target, r);
            continue;
        }
        // The other image holds nothing yet: it takes the window's part, packed at its start.
        if (ReadWindow(r, other))
            CopyRows(other.image.constBits(), qsizetype{4} * r.width(), QPoint(0, 0), target, r);
    }
    target.staleCount = 0;
}

void CShmPresenter::CopyRows(const uchar* from, qsizetype fromStride, QPoint fromAt, Segment& to,
                             const QRect& r) {
    // Writes by address, so the system clip does not apply: stale parts may lie outside the region
    // being painted.
    uchar* const base = static_cast<uchar*>(to.memory);
    const qsizetype stride = to.image.bytesPerLine();
    for (int y = 0; y < r.height(); ++y)
        std::memcpy(base + (r.top() + y) * stride + qsizetype{4} * r.left(),
                    from + (fromAt.y() + y) * fromStride + qsizetype{4} * fromAt.x(),
                    size_t(r.width()) * 4);
}

void CShmPresenter::End() {
    if (!m_painting) return;
    m_painting = false;
    // Has to run before m_windowIsSource is cleared and m_target switched, since both decide where
    // the pixels come from.
    CatchUp();
    m_windowIsSource = false;
    m_segment[size_t(m_target)]->image.paintEngine()->setSystemClip(QRegion());
    m_region = QRegion();
    m_unpresented = m_painted;
    // Without a switch the same image is painted next, and it is already up to date.
    if (m_unpresented.isEmpty()) return;
    m_target = 1 - m_target;
    // After a paint into image 0, image 1 becomes the target and lacks just that rectangle; the
    // next paint covers it or copies it from image 0.
    Stale(*m_segment[size_t(m_target)], m_unpresented);
}

void CShmPresenter::Present() {
    if (m_unpresented.isEmpty() || !m_segment[0]) return;
    const QRect r = m_unpresented;
    // Cleared at once, so a second call before the next paint puts nothing.
    m_unpresented = QRect();
    Segment& shown = *m_segment[size_t(1 - m_target)];
    // The 1 near the end asks for the completion event that WaitUntilRead looks for. Source and
    // destination positions are equal because the image has the window's size.
    const xcb_void_cookie_t put = xcb_shm_put_image(
        m_connection, m_window, m_gc, uint16_t(m_size.width()), uint16_t(m_size.height()),
        uint16_t(r.left()), uint16_t(r.top()), uint16_t(r.width()), uint16_t(r.height()),
        int16_t(r.left()), int16_t(r.top()), m_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 1, shown.seg, 0);
    xcb_flush(m_connection);
    shown.read = false;
    // Errors carry only the low 16 bits of the sequence number, so the same bits are kept for
    // comparison.
    shown.putSequence = uint16_t(put.sequence);
}
