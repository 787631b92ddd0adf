// The reads of the playback thread: each file's next frame is read into a buffer of its own,
// outside the frame lock, so that the picture on display stays whole and paintable however long
// a read takes, and is handed over to the sequence only once every file has delivered its frame.
//
// The reads run on a reading thread of their own, started with the playback: the next frame is
// read while the current one is composed, paced and painted, and a read that stalls keeps that
// thread, never the ones that compose and paint. Large frames are read in pieces on a pool of
// reading threads (a copy from the system's cache goes faster on several cores), and every read
// asks the system to fetch the frames that follow from the disk meanwhile (posix_fadvise
// WILLNEED), so a file that is not in the cache streams at the disk's pace. Each read is the
// read the playback loop would make at that point, at the file's position, in its order: a file
// cut short, replaced or removed meets it exactly as a plain read, and an error is raised where
// the loop takes the frame, as that read's error.
#pragma once

#include "engine/VidSeq.h"
#include "playback/JobThread.h"

#include <cstdint>
#include <exception>

class CFile;
class CFrameUnpacker;

class CFrameReadAhead {
public:
    // A buffer of one frame for each file the sequence has open and the reading thread; throws
    // CGeometryException when memory runs short. Allocated once for a whole playback.
    explicit CFrameReadAhead(CVidSeq& seq);

    // Starts reading the frame at the current position of each of the first `files` files (0 the
    // primary, 1 the dual file) into its buffer. Until Finish or Drop the files, their positions
    // and the buffers are the reading thread's.
    void Start(int files);
    // Waits for the reads Start began and stores each file's count in `counts`: the bytes read,
    // fewer than a frame only at the end of the file, 0 when the file or its buffer is missing.
    // Each file then stands just after its bytes, as after a plain read. Raises the first read's
    // CFileException; the files after it are left unread.
    void Finish(uint32_t counts[2]);
    // Waits for the reads Start began, if any, and forgets their counts and any error: the frame
    // they read is never shown.
    void Drop();
    bool Reading() const { return m_reader.Started(); }

    // The frames read become the sequence's frames, the buffers trading places (nothing is
    // copied), for the first `files` files. The caller holds the frame lock.
    void HandOver(int files);

private:
    static void ReadFiles(void* self); // the reading thread's job

    CVidSeq& m_seq;
    CVidSeq::AheadFrame m_next[2];
    int m_nFiles = 0;
    uint32_t m_nCount[2] = {0, 0};
    std::exception_ptr m_error; // of the reads started last
    CJobThread m_reader;        // last: ended before the buffers go
};

// How playback reads a frame at a file's position (a CVidSeq::FrameReader): the frame read in
// pieces, and unpacked as it is read, a frame further on announced to the system, the file left
// just after the bytes read.
uint32_t ReadForPlayback(CFile& file, void* buffer, uint32_t count, const CFrameUnpacker* unpack);

// Reads `count` bytes at `offset` of `file` into `buffer`, in pieces on the reading threads when
// the count is large; returns the bytes read from `offset` on, as one read would. The first error
// of any piece is raised.
//
// With `unpack`, whose frame is `buffer` and `count` bytes long, each piece is read in parts of
// whole stored rows, each part unpacked as soon as it is read; a count of `count` means the whole
// frame is unpacked. Bytes that only pass through (CFrameUnpacker::PassesThrough) are then not
// kept in `buffer`.
uint32_t ReadInPieces(const CFile& file, uint64_t offset, uint8_t* buffer, uint32_t count,
                      const CFrameUnpacker* unpack = nullptr);
