// The block-header walk of a Matroska (or WebM) film, split at its cues,
// with the program's packet budget and small ones: a film refused leaves no
// packets, and one of more packets than the budget is refused whole.
#include <algorithm>

#include "fuzz_support.h"
#include "image/film_matroska_walk.h"
#include "image/film_packet_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TemporaryInput input(data, size, ".mkv");
    if (!input.ok())
        return 0;
    std::vector<PacketStamp> packets;
    const bool walked = WalkMatroskaBlocks(input.path(), kMaxFilmPackets, nullptr, packets);
    if (!walked && !packets.empty())
        __builtin_trap();
    if (walked && !packets.empty()) {
        // Within a budget of one packet fewer the walk is refused whole.
        std::vector<PacketStamp> fewer;
        if (WalkMatroskaBlocks(input.path(), packets.size() - 1, nullptr, fewer) || !fewer.empty())
            __builtin_trap();
    }
    std::vector<PacketStamp> small;
    if (WalkMatroskaBlocks(input.path(), 3, nullptr, small) && small.size() > 3)
        __builtin_trap();
    return 0;
}
