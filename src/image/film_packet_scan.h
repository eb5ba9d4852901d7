// Reads the timestamps and key flags of every packet of one stream of a
// film, without decoding, for the numbering by presentation timestamp
// (film_timeline.h). The scan has its own demuxer, so the one the film is
// decoded with stays where it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/film_timeline.h"

// Pictures a film may have for it to be numbered: a million (more than nine
// hours at 30 frames a second, over an hour at 240), so that the table of a
// hostile file stays within some tens of megabytes.
inline constexpr std::size_t kMaxFilmPackets = std::size_t{1} << 20;

struct AVFormatContext;

// Opens the film at `path` (as the user chose it) for any container: only a
// regular file, read through FFmpeg's file protocol alone (a name is never a
// URL), by a demuxer of films held in one file (never a playlist or a list
// of other files to read). False when it cannot be opened so.
// `bound` (when given) watches its reads from then on: Rearm it once the
// streams are probed.
class FilmReadBound;
bool OpenAnyFilmInput(AVFormatContext** format, const std::string& path,
                      FilmReadBound* bound = nullptr);

// The packets of stream `stream` of the film at `path`, in demuxer order.
// False when the file cannot be read again or has more than `maxPackets`.
// The scan ends at the end of the file, or a little past the last packet
// where only junk follows (film_read_bound.h). `bytesRead` (when given)
// receives the bytes it read.
bool ScanPacketStamps(const std::string& path, int stream, std::vector<PacketStamp>& packets,
                      std::size_t maxPackets = kMaxFilmPackets,
                      std::int64_t* bytesRead = nullptr);
