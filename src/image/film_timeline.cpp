#include "image/film_timeline.h"

#include <algorithm>

bool PresentationIndex::Build(const std::vector<PacketStamp>& packets) {
    m_all.clear();
    m_pictures.clear();
    m_keys.clear();
    m_maxKeyGap = 1;
    m_startSeek = 0;
    bool first = true;
    for (const PacketStamp& p : packets) {
        if (!p.hasPts)
            return false;
        const std::int64_t earliest = p.hasDts ? std::min(p.pts, p.dts) : p.pts;
        m_startSeek = first ? earliest : std::min(m_startSeek, earliest);
        first = false;
        if (p.key) {
            // Key frames cut away by an edit list are still where decoding
            // of the pictures after them starts.
            const std::int64_t seek = p.pts;
            m_keys.push_back(Key{p.pts, seek});
        }
        if (!p.discard)
            m_all.push_back(p.pts);
    }
    std::sort(m_all.begin(), m_all.end());
    // Two pictures with one timestamp cannot both be shown: one is kept.
    m_all.erase(std::unique(m_all.begin(), m_all.end()), m_all.end());
    std::sort(m_keys.begin(), m_keys.end(),
              [](const Key& a, const Key& b) { return a.pts < b.pts; });
    if (m_all.empty())
        return false;
    m_pictures = m_all;
    StartAt(m_all.front());
    return true;
}

void PresentationIndex::StartAt(std::int64_t firstPts) {
    m_pictures.assign(std::lower_bound(m_all.begin(), m_all.end(), firstPts), m_all.end());
    // The widest gap between key frames, in pictures.
    m_maxKeyGap = 1;
    int previous = -1;
    for (const Key& k : m_keys) {
        const int at = static_cast<int>(
            std::lower_bound(m_pictures.begin(), m_pictures.end(), k.pts) - m_pictures.begin());
        if (previous >= 0)
            m_maxKeyGap = std::max(m_maxKeyGap, at - previous);
        previous = at;
    }
}

int PresentationIndex::NumberOf(std::int64_t pts) const {
    auto it = std::lower_bound(m_pictures.begin(), m_pictures.end(), pts);
    if (it == m_pictures.end() || *it != pts)
        return -1;
    return static_cast<int>(it - m_pictures.begin());
}

int PresentationIndex::KeyAtOrBefore(int number) const {
    if (number < 0 || number >= Count())
        return -1;
    const std::int64_t pts = m_pictures[number];
    auto it = std::upper_bound(m_keys.begin(), m_keys.end(), pts,
                               [](std::int64_t t, const Key& k) { return t < k.pts; });
    return static_cast<int>(it - m_keys.begin()) - 1;
}

bool PresentationIndex::DecodeForward(int target, int next, bool atEnd) const {
    if (atEnd || next < 0 || target < next || next >= Count() || target >= Count())
        return false;
    if (target - next <= m_maxKeyGap)
        return true;
    const int key = KeyAtOrBefore(target);
    return key < 0 || m_keys[key].pts <= m_pictures[next];
}
