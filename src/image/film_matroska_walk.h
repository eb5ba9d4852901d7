// The block headers of one track of a Matroska (or WebM) film, read without
// its pictures (a block's track, time and key flag lie in its first bytes),
// so that a long film is numbered in a fraction of the time the demuxer takes
// packet by packet. The result is checked against the demuxer's packets
// before it is used (film_packet_scan.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/film_timeline.h"

// Parts of the segment walked at once, each on a thread of its own.
inline constexpr std::size_t kMostWalkParts = 4;

// The blocks of the one video track of the file at `path`, in file order:
// presentation timestamp (in the segment's time scale, as the demuxer gives
// it) and key flag; no decoding timestamps. False when the file has not
// exactly one video track, is not walked plainly to the end of its segment,
// has more than `maxPackets` blocks of the track (or far more elements than
// that many blocks take), or `stop` is set under way. Anything the demuxer
// would have to mend or guess (a damaged or cut element, laced or encrypted
// blocks, a block before its cluster's time or the film's start) is not
// plain: such a film is scanned by the demuxer instead.
// Where the cues name clusters, the segment is walked in parts split at
// them, at once, each of which must end exactly where the next begins.
bool WalkMatroskaBlocks(const std::string& path, std::size_t maxPackets,
                        const std::atomic<bool>* stop, std::vector<PacketStamp>& packets);
