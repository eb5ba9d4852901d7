// What a film's own tables declare, checked before a demuxer reads them: an
// MP4 or MOV sample table (or a fragment's run of samples) declares its
// number of samples in four bytes, and the demuxer makes an index entry for
// each of them when it reads the header, whatever the file holds. A film
// whose tables declare more pictures than a film may have, more index
// entries than the index budget, or tables longer than their own boxes is
// refused before any demuxer builds its index. Other containers index what
// they hold, entry by entry, and are not looked at here.
#pragma once

#include <cstdint>
#include <string>

// Index entries the demuxer of one film may make for all its streams: some
// 48 MiB of FFmpeg's index.
inline constexpr std::int64_t kMaxIndexEntries = std::int64_t{2} << 20;

struct DeclaredIndex {
    bool isoFile = false;             // an MP4 or MOV box structure was found
    std::int64_t videoSamples = 0;    // the largest video track's declared samples
    std::int64_t indexEntries = 0;    // the entries its header makes, all tracks
    bool tablesFitTheirBoxes = true;  // no table declares more than its box holds
};

// Reads the box structure of the file at `path` (box headers and the counts
// of the sample tables only, nothing of the pictures).
DeclaredIndex ReadDeclaredIndex(const std::string& path);

// True when the file's declared index is within `maxVideoSamples` pictures
// and kMaxIndexEntries entries (or it is no MP4 or MOV file).
bool DeclaredIndexFits(const std::string& path, std::int64_t maxVideoSamples);
