// The packet table of a film's stream from its container's own index,
// without reading the film (film_timeline.h numbers it): an MP4 or MOV
// sample table gives every picture its decoding timestamp, key flag and
// edit-list cut (FFmpeg's index entries) and its composition offset (the
// track's own table), so the order pictures are shown in is known at once,
// with B-frames as without.
//
// The table is trusted only when the index and the track's tables agree
// sample for sample (the same samples, their decoding times one shift
// apart) and the packets the demuxer gives at the film's start and at its
// end are the table's, stamp for stamp. Any other film is scanned.
//
// Other containers' indexes are not enough: Matroska's cues name key frames
// only (and FFmpeg marks every cue a key frame), so they cannot number the
// pictures between; AVI's idx1 numbers its films by position (film_index.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/film_timeline.h"

struct AVFormatContext;

// Packets read at each end of the film to check the table against.
inline constexpr std::size_t kCheckedPackets = 48;

// The table of stream `stream` of the open film `format` read from `path`
// (at most `maxPackets` entries), checked against the packets the demuxer
// gives at both ends of the film: `format` is read (watched by `bound`) and
// left at the film's first packet again. False when the container's index
// cannot give one that holds. `first` receives the film's first
// kCheckedPackets packets as the demuxer gives them whatever the outcome
// (none when they cannot be read).
class FilmReadBound;
bool ReadIndexTable(AVFormatContext* format, FilmReadBound& bound, int stream,
                    const std::string& path, std::size_t maxPackets,
                    std::vector<PacketStamp>& table, std::vector<PacketStamp>& first);

// The same for the film at `path`, opened here; the table is the packets a
// scan of stream `stream` would read, stamp for stamp.
bool IndexPacketStamps(const std::string& path, int stream, std::size_t maxPackets,
                       std::vector<PacketStamp>& table);
