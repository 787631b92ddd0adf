// Room left below the address-space limit (RLIMIT_AS, set with ulimit -v). Frame buffers that
// took nearly all of it would leave the toolkit none: its threads would fail to start and its
// painting would wait for them for ever.
#pragma once

#include <cstdint>

// What frame buffers must leave free of the limit.
inline constexpr uint64_t kAddressSpaceMargin = uint64_t{256} << 20;

// Whether at least `margin` bytes of the address-space limit are still unused by the process;
// always true when there is no limit.
bool AddressSpaceLeft(uint64_t margin);
