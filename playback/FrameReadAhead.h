// The reads of the playback thread: each file's next frame is read into a buffer of its own,
// outside the frame lock, so that the picture on display stays whole and paintable however long
// a read takes, and is handed over to the sequence only once every file has delivered its frame.
//
// Large frames are read in pieces on a pool of reading threads (a copy from the system's cache
// goes faster on several cores), and every read asks the system to fetch the frames that follow
// from the disk meanwhile (posix_fadvise WILLNEED), so a file that is not in the cache streams
// while the current frame is composed and painted. The reads themselves happen where the
// playback loop reads, in its order: a file cut short, replaced or removed meets the next read
// exactly as a plain read would, and an error is reported as that read's error.
#pragma once

#include "engine/VidSeq.h"

#include <cstdint>

class CFile;

class CFrameReadAhead {
public:
    // A buffer of one frame for each file the sequence has open; throws CGeometryException when
    // memory runs short. Allocated once for a whole playback.
    explicit CFrameReadAhead(CVidSeq& seq);

    // Reads the frame at the current position of `file` (0 the primary, 1 the dual file) into
    // its buffer and leaves the file just after the bytes read, as a plain read does. Returns the
    // bytes read: fewer than a frame only at the end of the file, 0 when the file or its buffer is
    // missing. Raises CFileException as the read would.
    uint32_t Read(int file);

    // The frames read become the sequence's frames, the buffers trading places (nothing is
    // copied), for the first `files` files. The caller holds the frame lock.
    void HandOver(int files);

private:
    CVidSeq& m_seq;
    CVidSeq::AheadFrame m_next[2];
};

// How playback reads a frame at a file's position: the frames after it announced, the frame read
// in pieces, the file left just after the bytes read.
uint32_t ReadForPlayback(CFile& file, void* buffer, uint32_t count);

// Reads `count` bytes at `offset` of `file` into `buffer`, in pieces on the reading threads when
// the count is large; returns the bytes read from `offset` on, as one read would. The first error
// of any piece is raised.
uint32_t ReadInPieces(const CFile& file, uint64_t offset, uint8_t* buffer, uint32_t count);
