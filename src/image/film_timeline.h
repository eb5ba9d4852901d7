// Numbering by presentation timestamp (MP4, MOV, MKV and the like), without
// FFmpeg (tested on made-up packet tables): frame N is the N-th picture the
// decoder shows. Packets an edit list cuts away are no pictures, and
// numbering starts at the first picture the decoder puts out (not at the
// leading pictures of an open GOP or a clip cut before its key frame). After
// a seek, pictures before the key frame sought to are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One packet of the video stream, in the order the demuxer gives them.
struct PacketStamp {
    std::int64_t pts = 0;
    std::int64_t dts = 0;
    bool hasPts = false;
    bool hasDts = false;
    bool key = false;
    bool discard = false;  // cut away by an edit list: decoded, never shown
};

// True when the first packets' presentation timestamps cannot number the
// pictures: one is missing, two are the same, or they follow the decoding
// order although the decoder reorders pictures (`reorders`), as a remux that
// copies decoding stamps into presentation stamps leaves them. The pictures
// are then numbered in the order the decoder puts them out.
bool StampsUntrusted(const std::vector<PacketStamp>& first, bool reorders);

// The table may be whole (Build) or grow while the film is open (Add, then
// Finish): a picture is numbered only once no packet still to come can be
// shown before it, so that a number once given never changes.
class PresentationIndex {
public:
    // False when the packets cannot be numbered by timestamp: none to show,
    // or one without a presentation timestamp.
    bool Build(const std::vector<PacketStamp>& packets);
    // The first picture the decoder put out from the film's start has
    // timestamp `firstPts`: the pictures before it are not numbered.
    void StartAt(std::int64_t firstPts);

    // Growing the table: the next packet in demuxer order; false when it
    // cannot be numbered (no presentation timestamp) or would be shown among
    // pictures already numbered (the table is then frozen as it stands).
    bool Add(const PacketStamp& p);
    // No more packets: every picture in the table is numbered.
    void Finish();
    bool Finished() const { return m_finished; }

    // Pictures numbered so far (all of them once Finished).
    int Count() const;
    // Presentation timestamps of the numbered pictures, increasing.
    std::vector<std::int64_t> Timestamps() const;
    std::int64_t Timestamp(int number) const { return m_all[StartIndex() + number]; }
    // The number of the picture with timestamp `pts`, -1 when none has it;
    // Unknown while the table may still grow before it.
    static constexpr int kUnknown = -2;
    int NumberOf(std::int64_t pts) const;

    int KeyCount() const { return static_cast<int>(m_keys.size()); }
    // The last key frame (in presentation order) shown at or before picture
    // `number`, -1 when there is none.
    int KeyAtOrBefore(int number) const;
    std::int64_t KeyPts(int key) const { return m_keys[key].pts; }
    // What a backward seek aims at to land on key frame `key`: its
    // presentation timestamp. (Its decoding timestamp lands a group early in
    // MP4 films that an edit list shifts; a seek that lands past the target
    // is stepped back by the caller.)
    std::int64_t SeekTimestamp(int key) const { return m_keys[key].pts; }
    // What a backward seek aims at to land at the film's first packet.
    std::int64_t StartSeekTimestamp() const { return m_startSeek; }
    // True when picture `target` is better reached by decoding on from
    // picture `next` (the next one out; -1 unknown) than by seeking: it is
    // ahead and no nearer key frame lies between, or it is close.
    bool DecodeForward(int target, int next, bool atEnd) const;

private:
    struct Key {
        std::int64_t pts = 0;
    };
    std::size_t StartIndex() const;
    std::size_t NumberedEnd() const;  // index in m_all past the last numbered picture
    void GrowKeyGap();

    std::vector<std::int64_t> m_all;   // every picture to show, increasing, once each
    std::vector<Key> m_keys;           // in presentation order
    std::int64_t m_start = INT64_MIN;  // pictures before it are not numbered
    // Pictures before it are numbered: no packet still to come is shown
    // before it (decoding timestamps only grow and none is shown before it
    // is decoded; the last few packets' own timestamps bound it too).
    std::int64_t m_horizon = INT64_MIN;
    std::int64_t m_lastDts = INT64_MIN;
    std::vector<std::int64_t> m_recent;  // timestamps of the last packets, a ring
    std::size_t m_recentNext = 0;
    bool m_finished = false;
    bool m_whole = false;  // built from a whole table at once
    bool m_any = false;
    int m_maxKeyGap = 1;  // pictures between numbered key frames, at most
    int m_gapKeys = 0;    // key frames counted in m_maxKeyGap
    std::int64_t m_startSeek = 0;
};
