#include "playback/FrameReadAhead.h"

#include "engine/VidSeq.h"
#include "formats/FrameUnpacker.h"
#include "parallel/Processors.h"
#include "parallel/RowBands.h"
#include "platform/CFile.h"

#include <algorithm>
#include <utility>

namespace {

// A piece small enough to share a frame out, large enough to be worth a thread. A copy from the
// system's cache gains little beyond a few threads.
constexpr uint32_t kPieceBytes = 1u << 20;
constexpr int32_t kMostCopyThreads = 8;
// A frame unpacked as it is read has more work in each byte: its pieces are smaller and spread
// over every core, as the unpacking of a frame in bands of rows is, more pieces than threads, so
// that a thread the system holds back leaves its share to the others. Each piece is read in parts
// that stay in the core's own cache until they are unpacked.
constexpr uint32_t kUnpackedPieceBytes = 256u << 10;
constexpr uint32_t kUnpackedPartBytes = 64u << 10;
constexpr int32_t kMostUnpackingThreads = 16;
constexpr int32_t kMostPieces = 32;
// How far ahead of a read the disk is kept busy: enough to cover a composition and a paint.
constexpr uint64_t kAnnouncedBytes = 16u << 20;
// Linux fetches at most the device's read-ahead window (128 KiB by default) of one WILLNEED and
// ignores the rest of the range, so a frame is announced in pieces no larger.
constexpr uint64_t kAnnouncePiece = 128u << 10;

// Reading threads of their own: a read that stalls keeps them, never the threads that compose
// and paint. Those that only copy and those that unpack too are apart, so that a copy, which
// wakes every thread of its pool, wakes no more threads than it can use. Started on first use and
// kept for the life of the program.
CRowBandPool& ReadingPool(bool unpacking) {
    const auto start = [](int32_t most) {
        const int32_t threads = AvailableProcessors();
        return new CRowBandPool(std::clamp(threads - 1, 0, most - 1));
    };
    if (unpacking) {
        static CRowBandPool* const pool = start(kMostUnpackingThreads);
        return *pool;
    }
    static CRowBandPool* const pool = start(kMostCopyThreads);
    return *pool;
}

// Asks for the frame that lies at least kAnnouncedBytes after the one at `at`: read after read,
// each frame is asked for once, that far ahead of its own read. The few frames after a seek are
// left to the system's own read-ahead. The pieces are asked for one after another on one thread:
// the system adds each page it fetches to the file's cache under one lock, so pieces asked for on
// several threads at once mostly wait for each other there (twice the processor time for the
// same frames, measured at 3840x2160).
void AnnounceFrameAhead(const CFile& file, uint64_t at, uint32_t count) {
    if (count == 0) return;
    const uint64_t frames = std::max<uint64_t>(1, (kAnnouncedBytes + count - 1) / count);
    const uint64_t begin = at + frames * count, end = begin + count;
    for (uint64_t piece = begin; piece < end; piece += kAnnouncePiece)
        file.AdviseWillNeed(piece, std::min(kAnnouncePiece, end - piece));
}

// Pieces of a frame to read: a frame's bytes in equal pieces starting on whole pages, or, when the
// frame is unpacked as it is read, on whole stored rows.
struct Pieces {
    RowBand spans[kMostPieces] = {};
    int32_t count = 0;
};

Pieces PiecesOf(uint32_t count, int32_t threads, const CFrameUnpacker* unpack) {
    const uint32_t piece = unpack ? kUnpackedPieceBytes : kPieceBytes;
    const int32_t most = unpack ? kMostPieces : threads;
    Pieces pieces;
    pieces.count = int32_t(std::clamp<uint32_t>(count / piece, 1, uint32_t(most)));
    // BandOf splits rows; here a "row" is a byte of the frame.
    constexpr int32_t kPage = 4096;
    for (int32_t i = 0; i < pieces.count; ++i) {
        RowBand& span = pieces.spans[i];
        span = BandOf(int32_t(count), kPage, pieces.count, i);
        if (unpack)
            span = {int32_t(unpack->RowEdge(uint32_t(span.begin))),
                    int32_t(unpack->RowEdge(uint32_t(span.end)))};
    }
    return pieces;
}

// One piece of a frame that is unpacked as it is read: read in parts of whole stored rows small
// enough to stay in the core's cache, each unpacked right after its read. A part cut short by the
// end of the file ends the piece, unpacked no further: the frame is not whole. Bytes that only
// pass through are read, part after part, to the start of the piece's own place in the buffer.
uint32_t ReadUnpacking(const CFile& file, uint64_t offset, uint8_t* buffer, RowBand span,
                       const CFrameUnpacker& unpack) {
    const auto begin = uint32_t(span.begin), end = uint32_t(span.end);
    uint32_t at = begin;
    while (at < end) {
        const uint32_t partEnd = std::min(
            end, std::max(unpack.RowEdge(at + kUnpackedPartBytes), unpack.NextRowEdge(at)));
        uint8_t* const to = buffer + (unpack.PassesThrough() ? begin : at);
        const uint32_t got = file.ReadAt(offset + at, to, partEnd - at);
        if (got < partEnd - at) return at + got - begin;
        unpack.UnpackPart(at, partEnd, to);
        at = partEnd;
    }
    return end - begin;
}

// ReadInPieces, and with `announce` the frame further on asked for (AnnounceFrameAhead) beside
// the reads of a frame in several pieces, as the first band of their job, so that asking takes
// none of the read's own time. Asked for before the count is known, it may lie past the end of
// the file, where the system fetches nothing.
uint32_t ReadPieces(const CFile& file, uint64_t offset, uint8_t* buffer, uint32_t count,
                    const CFrameUnpacker* unpack, bool announce) {
    CRowBandPool& pool = ReadingPool(unpack != nullptr);
    const Pieces pieces = PiecesOf(count, pool.Threads(), unpack);
    const auto readPiece = [&](RowBand span) {
        if (unpack) return ReadUnpacking(file, offset, buffer, span, *unpack);
        return file.ReadAt(offset + uint32_t(span.begin), buffer + span.begin,
                           uint32_t(span.end - span.begin));
    };
    if (pieces.count == 1) {
        const uint32_t n = readPiece(pieces.spans[0]);
        if (announce && n == count) AnnounceFrameAhead(file, offset, count);
        return n;
    }
    uint32_t got[kMostPieces] = {};
    std::exception_ptr errors[kMostPieces];
    const int32_t first = announce ? 1 : 0; // the band that announces
    const int32_t bands = pieces.count + first;
    pool.Run(bands, 1, bands, [&](RowBand band) {
        if (band.begin < first) return AnnounceFrameAhead(file, offset, count);
        const int32_t piece = band.begin - first;
        try {
            got[piece] = readPiece(pieces.spans[piece]);
        } catch (...) {
            errors[piece] = std::current_exception();
        }
    });
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
    // As one read: the bytes up to the first piece that the end of the file cut short.
    uint32_t done = 0;
    for (int32_t i = 0; i < pieces.count; ++i) {
        done += got[i];
        if (got[i] < uint32_t(pieces.spans[i].end - pieces.spans[i].begin)) break;
    }
    return done;
}

} // namespace

uint32_t ReadInPieces(const CFile& file, uint64_t offset, uint8_t* buffer, uint32_t count,
                      const CFrameUnpacker* unpack) {
    return ReadPieces(file, offset, buffer, count, unpack, false);
}

uint32_t ReadForPlayback(CFile& file, void* buffer, uint32_t count, const CFrameUnpacker* unpack) {
    const uint64_t at = file.GetPosition();
    const uint32_t n = ReadPieces(file, at, static_cast<uint8_t*>(buffer), count, unpack, true);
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
