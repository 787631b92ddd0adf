#include "playback/FrameReadAhead.h"

#include "engine/VidSeq.h"
#include "parallel/RowBands.h"
#include "platform/CFile.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace {

// A piece small enough to share a frame out, large enough to be worth a thread.
constexpr uint32_t kPieceBytes = 1u << 20;
// Frames asked for beyond the one read: enough to keep the disk busy through a composition.
constexpr uint64_t kFramesAhead = 3;
constexpr int32_t kMostPieces = 8;

// Reading threads of their own: a read that stalls keeps them, never the threads that compose
// and paint. Started on first use and kept for the life of the program.
CRowBandPool& ReadingPool() {
    static CRowBandPool* const pool = [] {
        const int32_t threads = int32_t(std::thread::hardware_concurrency());
        return new CRowBandPool(std::clamp(threads - 1, 0, kMostPieces - 1));
    }();
    return *pool;
}

} // namespace

uint32_t ReadInPieces(const CFile& file, uint64_t offset, uint8_t* buffer, uint32_t count) {
    CRowBandPool& pool = ReadingPool();
    const int32_t pieces =
        int32_t(std::clamp<uint32_t>(count / kPieceBytes, 1, uint32_t(pool.Threads())));
    if (pieces == 1) return file.ReadAt(offset, buffer, count);
    // The pool splits rows; here a "row" is a byte of the frame, pieces start on whole pages.
    constexpr int32_t kPage = 4096;
    RowBand spans[kMostPieces] = {};
    for (int32_t i = 0; i < pieces; ++i)
        spans[i] = BandOf(int32_t(count), kPage, pieces, i);
    uint32_t got[kMostPieces] = {};
    std::exception_ptr errors[kMostPieces];
    pool.Run(int32_t(count), kPage, pieces, [&](RowBand span) {
        int32_t piece = 0;
        while (spans[piece].begin != span.begin)
            ++piece;
        try {
            got[piece] = file.ReadAt(offset + uint32_t(span.begin), buffer + span.begin,
                                     uint32_t(span.end - span.begin));
        } catch (...) {
            errors[piece] = std::current_exception();
        }
    });
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
    // As one read: the bytes up to the first piece that the end of the file cut short.
    uint32_t done = 0;
    for (int32_t i = 0; i < pieces; ++i) {
        done += got[i];
        if (got[i] < uint32_t(spans[i].end - spans[i].begin)) break;
    }
    return done;
}

uint32_t ReadForPlayback(CFile& file, void* buffer, uint32_t count) {
    const uint64_t at = file.GetPosition();
    file.AdviseWillNeed(at, uint64_t{count} * (1 + kFramesAhead));
    const uint32_t n = ReadInPieces(file, at, static_cast<uint8_t*>(buffer), count);
    file.Seek(static_cast<int64_t>(at + n), CFile::begin);
    return n;
}

CFrameReadAhead::CFrameReadAhead(CVidSeq& seq)
    : m_seq(seq), m_next{seq.NewAheadFrame(false), seq.NewAheadFrame(true)} {}

uint32_t CFrameReadAhead::Read(int file) {
    return m_seq.ReadAhead(file == 1, m_next[file], ReadForPlayback);
}

void CFrameReadAhead::HandOver(int files) {
    for (int i = 0; i < files && i < 2; ++i)
        m_seq.TakeAhead(i == 1, m_next[i]);
}
