// Random bytes as the start of a Y4M file. Whatever they hold, the reader reads only inside them,
// and a header it accepts describes a frame the viewer can hold: a positive size whose byte counts
// fit, a header line that ends in its newline inside the bytes, and a FRAME line after it.
#include "FuzzCheck.h"

#include "formats/Y4mHeader.h"

#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size = std::min(size, kY4mProbeBytes);
    // A copy of exactly the input's length, so that a read past its end is caught.
    auto bytes = std::make_unique<uint8_t[]>(size);
    if (size) std::memcpy(bytes.get(), data, size);
    std::string error;
    const auto header = ParseY4mHeader({bytes.get(), size}, &error);
    if (!header) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(header->width >= 1 && header->height >= 1);
    FUZZ_CHECK(ComputeLayoutGeometry(header->layout, header->width, header->height));
    FUZZ_CHECK(header->headerBytes >= 10 && size_t(header->headerBytes) <= size);
    FUZZ_CHECK(bytes[size_t(header->headerBytes) - 1] == '\n');
    FUZZ_CHECK(header->frameHeaderBytes >= 6);
    if (size_t(header->headerBytes) < size) {
        FUZZ_CHECK(size_t(header->headerBytes + header->frameHeaderBytes) <= size);
        FUZZ_CHECK(
            IsY4mFrameLine({bytes.get() + header->headerBytes, size_t(header->frameHeaderBytes)}));
    }
    return 0;
}
