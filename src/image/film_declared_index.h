// What an MP4 or MOV film's own tables declare, read before a demuxer reads
// them: the demuxer makes an index entry for every sample a table declares,
// whatever the file holds, so a film that declares more pictures or entries
// than its budgets, or tables longer than their boxes, is refused first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Index entries the demuxer of one film may make for all its streams: some
// 48 MiB of FFmpeg's index.
inline constexpr std::int64_t kMaxIndexEntries = std::int64_t{2} << 20;

// Boxes read of one file, each sample description counted as one: a film of
// more is refused (the demuxer would read on past what was counted). A film
// of a fragment a picture has some seven boxes a picture.
inline constexpr int kMaxDeclaredBoxes = 1 << 20;

struct DeclaredIndex {
    bool isoFile = false;             // a box of a track or a table was found
    std::int64_t videoSamples = 0;    // the largest video track's declared samples
    std::int64_t indexEntries = 0;    // the entries its header makes, all tracks
    bool tablesFitTheirBoxes = true;  // no table declares more than its box holds
    bool compressedHeader = false;    // a compressed film header, not counted
};

// Reads the box structure of the file at `path` (box headers and the counts
// of the sample tables only, nothing of the pictures).
DeclaredIndex ReadDeclaredIndex(const std::string& path);

// True when the file's declared index is within `maxVideoSamples` pictures
// and kMaxIndexEntries entries (or it is no MP4 or MOV file); false for a
// compressed film header (old QuickTime), whose tables cannot be counted
// before the demuxer inflates them.
bool DeclaredIndexFits(const std::string& path, std::int64_t maxVideoSamples);

// The decoding timestamps (from the first, in the track's time scale) and
// composition offsets of every sample of the one video track of an MP4 or
// MOV file, as its tables store them (before any edit list).
struct SampleTimes {
    std::vector<std::int64_t> dts;
    bool hasOffsets = false;
    std::vector<std::int32_t> offsets;  // one a sample when hasOffsets
};

// False when the file is no MP4 or MOV file, has no video track or more
// than one, a track of more than `maxSamples` samples, or tables that do not
// give every sample its times.
bool ReadVideoSampleTimes(const std::string& path, std::int64_t maxSamples, SampleTimes& times);
