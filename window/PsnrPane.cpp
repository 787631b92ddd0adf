/*
 * Formats a dual pair's measures, or leaves an empty string without them.
 */
#include "window/PsnrPane.h"

#include "engine/PairOnDisplay.h"
#include "engine/VidSeq.h"

#include <mutex>

size_t FormatPsnrPane(CVidSeq& seq, char* out, size_t size) {
    if (size == 0) return 0;
    out[0] = '\0';
    if (!seq.m_bDual) return 0;
    std::optional<PairMeasures> measures;
    if (seq.m_bPlaying) {
        // The lock covers only the copy; the formatting runs after its release.
        std::scoped_lock lock(seq.m_frameLock);
        measures = seq.m_playedMeasures;
    } else {
        measures = MeasurePairOnDisplay(seq);
    }
    return measures ? FormatPsnrText(*measures, out, size) : 0;
}
