// The index and numbering rules; see film_index.h.
#include "image/film_index.h"

#include <algorithm>
#include <climits>

// Turns a film's index entries into picture numbers and chooses between seeking and decoding on.
// Build collects the timestamps that the lookups then search, and settles whether numbers come
// from stream positions or from counting; CountPictures forces counting. PictureClock carries the
// next number from picture to picture: AfterSeek resets it, and each decoded picture then goes
// through Place, which asks the index for the mode, or through PlaceByTimestamp.
void FilmIndex::Build(const std::vector<FilmIndexEntry>& entries, bool inStreamOrder,
                      std::int64_t headerFrames) {
    *this = FilmIndex{};
    if (entries.empty())
        return;
    m_entryCount = static_cast<std::int64_t>(entries.size());
    m_positionCount = m_entryCount;
    m_firstTimestamp = entries.front().timestamp;
    std::int64_t previousKey = -1;
    bool increasing = true;
    for (const FilmIndexEntry& entry : entries) {
        if (!m_pictureTimestamps.empty() && entry.timestamp <= m_pictureTimestamps.back())
            increasing = false;
        m_pictureTimestamps.push_back(entry.timestamp);
        if (!entry.key)
            continue;
        if (previousKey >= 0) {
            // The lower bound is the gap so far, so the value only grows: keys at 0, 12 and 20
            // give 12, then still 12.
            m_maxKeyGap = static_cast<int>(
                std::clamp<std::int64_t>(entry.timestamp - previousKey, m_maxKeyGap, INT_MAX / 2));
        }
        previousKey = entry.timestamp;
        m_keyTimestamps.push_back(entry.timestamp);
    }
    // Pictures that come out in stream order are numbered by the stream
    // position of their chunk; an empty chunk (a dropped frame) has no index
    // entry and shows the picture before it.
    const std::int64_t span = m_pictureTimestamps.back() - m_firstTimestamp + 1;
    // Timestamps 5, 6 and 9 span 5 positions, 0 to 4, though only three have a picture.
    if (inStreamOrder && increasing && span <= INT_MAX / 2) {
        m_byPosition = true;
        // Dropped frames at the end are counted by the stream header alone.
        m_positionCount = span;
        if (headerFrames > span && headerFrames <= INT_MAX / 2)
            m_positionCount = headerFrames;
    } else {
        m_pictureTimestamps.clear();
    }
}

void FilmIndex::CountPictures() {
    // Key timestamps and the first timestamp stay, so key frames can still be looked up and
    // sought.
    m_byPosition = false;
    m_pictureTimestamps.clear();
    m_positionCount = m_entryCount > 0 ? m_entryCount : -1;
}

int FilmIndex::PictureShownAt(int position) const {
    if (!m_byPosition)
        return position;
    if (position < 0 || position >= m_positionCount)
        return -1;
    // Finds the first picture after the position, then steps back one. With timestamps 5, 6 and 9,
    // position 3 looks for 8, stops at 9 and gives 6, which is number 1.
    auto it = std::upper_bound(m_pictureTimestamps.begin(), m_pictureTimestamps.end(),
                               m_firstTimestamp + position);
    if (it == m_pictureTimestamps.begin())
        return -1;
    return static_cast<int>(*(it - 1) - m_firstTimestamp);
}

int FilmIndex::KeyAtOrBefore(int number) const {
    auto it =
        std::upper_bound(m_keyTimestamps.begin(), m_keyTimestamps.end(), m_firstTimestamp + number);
    return static_cast<int>(it - m_keyTimestamps.begin()) - 1;
}

std::int64_t FilmIndex::SeekTimestamp(int key) const {
    return key < 0 ? m_firstTimestamp : m_keyTimestamps[key];
}

bool FilmIndex::DecodeForward(int target, int next, bool atEnd) const {
    if (atEnd || next < 0 || target < next)
        return false;
    // A distance within the longest key gap is decoded without a lookup, even if a key frame lies
    // between.
    if (target - next <= m_maxKeyGap)
        return true;
    const int key = KeyAtOrBefore(target);
    return key < 0 || m_keyTimestamps[key] <= m_firstTimestamp + next;
}

void PictureClock::AfterSeek(bool toStart, bool counted) {
    m_fromStart = toStart;
    m_next = toStart && counted ? 0 : -1;
}

PictureClock::Placement PictureClock::PlaceByTimestamp(int current, int target, int& number) {
    if (current < 0)
        return Placement::Dropped;
    // Neither refusal touches m_next, so after a dropped picture the following one still counts as
    // the first after the seek.
    if (m_next < 0 && current > target)
        return Placement::Past;
    m_next = current + 1;
    number = current;
    return Placement::Placed;
}

bool PictureClock::Place(const FilmIndex& index, std::int64_t packetDts, std::int64_t bestEffort,
                         int target, int& number) {
    int current = m_next;
    if (index.NumbersByPosition()) {
        // Placed by the stream position of its packet.
        const std::int64_t first = index.FirstTimestamp();
        const std::int64_t ts = packetDts != kNoTimestamp ? packetDts : bestEffort;
        // With a first timestamp of 5, a stamp of 9 gives number 4. An unusable stamp leaves the
        // counted number in place.
        if (ts != kNoTimestamp && ts >= first && ts - first < INT_MAX)
            current = static_cast<int>(ts - first);
        if (current < 0 || (m_next < 0 && current > target))
            return false;
    } else if (current < 0) {
        // First picture after a seek: placed by its timestamp.
        if (bestEffort == kNoTimestamp || !m_baseKnown)
            return false;  // cannot place it: start further back
        // The range is checked in 64 bits before narrowing to int. With a base of 2, a stamp of 14
        // gives picture 12.
        const std::int64_t offset = bestEffort - m_baseTimestamp;
        if (offset > target || offset < INT_MIN / 2)
            return false;
        current = static_cast<int>(offset);
    } else if (current == 0 && m_fromStart && !m_baseKnown && bestEffort != kNoTimestamp) {
        // Learned once, from picture 0 of a run from the start; until then no counted picture can
        // be placed after a seek elsewhere.
        m_baseKnown = true;
        m_baseTimestamp = bestEffort;
    }
    // The next number would overflow.
    if (current == INT_MAX)
        return false;
    m_next = current + 1;
    number = current;
    return true;
}
