// The packet table of a film's stream from its container's own index, read
// without decoding, so that an MP4 or MOV film is numbered at once, B-frames
// or not. It is trusted only when the index and the track's tables agree
// sample for sample and the demuxer's packets at both ends of the film are
// the table's, stamp for stamp; any other film is scanned (Matroska's cues
// name key frames only; AVI films are numbered by position, film_index.h).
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
