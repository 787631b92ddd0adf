// Random file names through the size, rate and layout guess. Whatever the name, a size it finds
// is one the viewer can hold, a rate is positive and sane, a layout has a name, and the message
// that says so is built without fault.
#include "FuzzCheck.h"

#include "formats/SizeFromName.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), std::min<size_t>(size, 4096));
    const NameGuess guess = GuessFromFileName(name);
    for (const auto& s : {guess.size, guess.otherSize}) {
        if (!s) continue;
        FUZZ_CHECK(s->width >= 1 && s->width <= 16384 && s->height >= 1 && s->height <= 16384);
    }
    FUZZ_CHECK(!guess.otherSize || guess.size);
    FUZZ_CHECK(guess.framesPerSecond >= 0.0 && guess.framesPerSecond <= 1000.0);
    if (guess.layout) FUZZ_CHECK(!NameOfLayout(*guess.layout).empty());
    const std::string text = DescribeNameGuess(guess, true, true, true);
    FUZZ_CHECK(text.empty() == guess.Empty());
    return 0;
}
