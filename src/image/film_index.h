// Numbering of AVI films, without FFmpeg (tested on made-up index tables):
// frame N is the picture at stream position N, a dropped frame (an empty
// chunk) showing the picture before it. With B-frames AVI timestamps cannot
// be trusted: only the first picture after a seek is placed by its
// timestamp, the rest are counted.
#pragma once

#include <cstdint>
#include <vector>

#include "image/film_timeline.h"

// A timestamp that is not there (FFmpeg's AV_NOPTS_VALUE).
inline constexpr std::int64_t kNoTimestamp = INT64_MIN;

// One entry of the demuxer's index of stream 0: a chunk with a picture.
struct FilmIndexEntry {
    std::int64_t timestamp = 0;
    bool key = false;
};

class FilmIndex {
public:
    // From the index entries of stream 0 in stream order. `inStreamOrder`:
    // the decoder puts pictures out in the order of their chunks (no
    // reordering). `headerFrames`: the frame count of the stream header (0
    // when unknown), which counts dropped frames at the end too.
    void Build(const std::vector<FilmIndexEntry>& entries, bool inStreamOrder,
               std::int64_t headerFrames);
    // Pictures are counted from the first one decoded from now on (a film
    // cut before its first key frame gives no picture for its first chunks).
    void CountPictures();

    bool NumbersByPosition() const { return m_byPosition; }
    std::int64_t FirstTimestamp() const { return m_firstTimestamp; }
    // Stream positions (frames) of the film; -1 when the index says nothing.
    std::int64_t PositionCount() const { return m_positionCount; }
    int MaxKeyGap() const { return m_maxKeyGap; }
    int KeyCount() const { return static_cast<int>(m_keyTimestamps.size()); }
    std::int64_t KeyTimestamp(int key) const { return m_keyTimestamps[key]; }

    // The number of the picture shown at stream position `position` (the
    // last one at or before it), or -1 for none.
    int PictureShownAt(int position) const;
    // The key frame at or before picture `number` (an index into the key
    // frames), -1 when there is none.
    int KeyAtOrBefore(int number) const;
    // The timestamp a seek to key frame `key` aims at (-1: the film's start).
    std::int64_t SeekTimestamp(int key) const;
    // True when picture `target` is reached by decoding on from where the
    // decoder stands (`next` is the number of its next picture out, -1 when
    // unknown) rather than by seeking to the key frame before it: the target
    // is ahead and no nearer key frame lies between.
    bool DecodeForward(int target, int next, bool atEnd) const;

private:
    std::vector<std::int64_t> m_keyTimestamps;      // index timestamps of key frames
    std::vector<std::int64_t> m_pictureTimestamps;  // of the chunks with a picture (by position)
    std::int64_t m_firstTimestamp = 0;              // of the first index entry
    std::int64_t m_positionCount = -1;
    std::int64_t m_entryCount = 0;
    bool m_byPosition = false;
    int m_maxKeyGap = 1;
};

// The numbering of the decoder's output: the number of the next picture out
// and what a timestamp after a seek is placed against.
class PictureClock {
public:
    // After a seek: to the film's start (`toStart`) the pictures are counted
    // from 0, elsewhere the first one is placed by its timestamp. Pictures
    // numbered by presentation timestamp are placed by it even at the start
    // (`counted` false): the next number is unknown until then.
    void AfterSeek(bool toStart, bool counted = true);
    // Numbers a decoded picture with these timestamps (its packet's dts and
    // FFmpeg's best-effort timestamp). False when it is the first after a
    // seek and lies beyond `target` or cannot be placed: the caller then
    // seeks further back.
    bool Place(const FilmIndex& index, std::int64_t packetDts, std::int64_t bestEffort, int target,
               int& number);
    // Numbering by presentation timestamp (film_timeline.h): a picture is
    // the one its timestamp gives, `current` (-1: none of the film's
    // pictures, or one before the key frame sought to, whose references may
    // be missing). Dropped then; Past when it is the first after a seek and
    // lies beyond `target`.
    enum class Placement { Placed, Dropped, Past };
    Placement PlaceByTimestamp(int current, int target, int& number);
    // Number of the next picture out; -1 unknown (right after a seek).
    int Next() const { return m_next; }
    bool FromStart() const { return m_fromStart; }

private:
    int m_next = 0;
    bool m_fromStart = true;
    bool m_baseKnown = false;
    std::int64_t m_baseTimestamp = 0;  // best-effort timestamp of picture 0
};
