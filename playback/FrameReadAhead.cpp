#include "playback/FrameReadAhead.h"

#include "engine/VidSeq.h"
#include "parallel/RowBands.h"
#include "platform/CFile.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace {

// A piece small enough to share a frame out, large enough to be worth a thread.
constexpr uint32_t kPieceBytes = 1u << 20;
constexpr int32_t kMostPieces = 8;
// How far ahead of a read the disk is kept busy: enough to cover a composition and a paint.
constexpr uint64_t kAnnouncedBytes = 16u << 20;
// Linux fetches at most the device's read-ahead window (128 KiB by default) of one WILLNEED and
// ignores the rest of the range, so a frame is announced in pieces no larger.
constexpr uint64_t kAnnouncePiece = 128u << 10;

// Reading threads of their own: a read that stalls keeps them, never the threads that compose
// and paint. Started on first use and kept for the life of the program.
CRowBandPool& ReadingPool() {
    static CRowBandPool* const pool = [] {
        const int32_t threads = int32_t(std::thread::hardware_concurrency());
        return new CRowBandPool(std::clamp(threads - 1, 0, kMostPieces - 1));
    }();
    return *pool;
}

// Asks for the frame that lies at least kAnnouncedBytes after the one at `at`: read after read,
// each frame is asked for once, that far ahead of its own read. The few frames after a seek are
// left to the system's own read-ahead. Asking takes time of its own (the system sets up the
// cache's pages and the disk's requests right there, a few milliseconds for a 4K frame), so the
// pieces are shared out among the reading threads.
void AnnounceFrameAhead(const CFile& file, uint64_t at, uint32_t count) {
    if (count == 0) return;
    const uint64_t frames = std::max<uint64_t>(1, (kAnnouncedBytes + count - 1) / count);
    const uint64_t begin = at + frames * count, end = begin + count;
    const auto pieces = int32_t((count + kAnnouncePiece - 1) / kAnnouncePiece);
    CRowBandPool& pool = ReadingPool();
    pool.Run(pieces, 1, std::min(pieces, pool.Threads()), [&](RowBand band) {
        for (int32_t i = band.begin; i < band.end; ++i) {
            const uint64_t piece = begin + uint64_t(i) * kAnnouncePiece;
            file.AdviseWillNeed(piece, std::min(kAnnouncePiece, end - piece));
        }
    });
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
    const uint32_t n = ReadInPieces(file, at, static_cast<uint8_t*>(buffer), count);
    if (n == count) AnnounceFrameAhead(file, at, count); // at the end nothing lies further on
    file.Seek(static_cast<int64_t>(at + n), CFile::begin);
    return n;
}

CFrameReadAhead::CFrameReadAhead(CVidSeq& seq)
    : m_seq(seq), m_next{seq.NewAheadFrame(false), seq.NewAheadFrame(true)},
      m_reader(ReadFiles, this) {}

void CFrameReadAhead::Start(int files) {
    m_reader.Wait();
    m_nFiles = std::clamp(files, 0, 2);
    m_reader.Start();
}

void CFrameReadAhead::Finish(uint32_t counts[2]) {
    m_reader.Wait();
    counts[0] = m_nCount[0];
    counts[1] = m_nCount[1];
    if (std::exception_ptr error = std::exchange(m_error, nullptr)) std::rethrow_exception(error);
}

void CFrameReadAhead::Drop() {
    m_reader.Wait();
    m_error = nullptr;
}

// Both files are read before either count is looked at, so the two stay in step; after an error
// the files that follow are not read.
void CFrameReadAhead::ReadFiles(void* self) {
    auto& ahead = *static_cast<CFrameReadAhead*>(self);
    ahead.m_nCount[0] = ahead.m_nCount[1] = 0;
    try {
        for (int i = 0; i < ahead.m_nFiles; ++i)
            ahead.m_nCount[i] = ahead.m_seq.ReadAhead(i == 1, ahead.m_next[i], ReadForPlayback);
    } catch (...) {
        ahead.m_error = std::current_exception();
    }
}

void CFrameReadAhead::HandOver(int files) {
    for (int i = 0; i < files && i < 2; ++i)
        m_seq.TakeAhead(i == 1, m_next[i]);
}
