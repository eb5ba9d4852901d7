// An MP4 or MOV film's own tables read before and beside the demuxer: the
// declared counts of every table (and whether they fit their boxes), the
// video track's decoding times and composition offsets, and the packet
// table taken from the container's index, checked against the demuxer's
// packets at both ends of the film.
#include "fuzz_support.h"
#include "image/film_container_index.h"
#include "image/film_declared_index.h"
#include "image/film_packet_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TemporaryInput input(data, size, ".mp4");
    if (!input.ok())
        return 0;
    (void)ReadDeclaredIndex(input.path());
    const bool fits = DeclaredIndexFits(input.path(), static_cast<std::int64_t>(kMaxFilmPackets));
    // A budget the film is within, and one it may well not be.
    for (const std::int64_t budget : {static_cast<std::int64_t>(kMaxFilmPackets), std::int64_t{5}}) {
        SampleTimes times;
        if (ReadVideoSampleTimes(input.path(), budget, times)) {
            if (static_cast<std::int64_t>(times.dts.size()) > budget ||
                (times.hasOffsets && times.offsets.size() != times.dts.size())) {
                __builtin_trap();
            }
        }
    }
    // The demuxer is given only a film whose declared index fits, as the
    // program gives it.
    if (fits) {
        std::vector<PacketStamp> table;
        if (IndexPacketStamps(input.path(), 0, kMaxFilmPackets, table) && table.empty())
            __builtin_trap();
    }
    return 0;
}
