// The difference search as the viewer runs it: on a thread of its own, while the window goes on
// answering. After half a second the message pane shows how far it has come; Escape cancels it.
// Input to the windows is held back meanwhile, so that nothing moves the files under the search.
#pragma once

#include "compare/DifferenceSearch.h"
#include "compare/PairFiles.h"

#include <cstdint>
#include <functional>
#include <string>

class CMainFrame;

struct DifferenceSearchResult {
    SearchOutcome outcome;
    std::string error; // set when a file could not be read; the outcome is then NoDifference
};

// Searches the pair of files `pair` from frame `current` (counted from 1). `frame`, if given,
// shows the progress in its message pane.
DifferenceSearchResult RunDifferenceSearch(const PairSource& pair, int64_t current,
                                           SearchDirection direction, CMainFrame* frame);

// "Searching: frame 1250 of 8000"
std::string SearchProgressText(int64_t frame, int64_t total);
// "No difference after frame 120." or "No difference before frame 120."
std::string NoDifferenceText(SearchDirection direction, int64_t current);

// For tests: called on the search's thread after each block it has searched, with the frame
// reached and the frames in all; the search goes on when it returns. A test holds it there to be
// sure the search is still running, whatever the speed of the machine.
void SetDifferenceSearchBlockHookForTesting(std::function<void(int64_t frame, int64_t total)> hook);

// How long a search runs before its progress is shown.
inline constexpr int kSearchQuietMilliseconds = 500;
