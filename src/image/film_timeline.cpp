#include "image/film_timeline.h"

#include <algorithm>
#include <climits>

namespace {

// Packets whose own presentation timestamps bound what is numbered, beside
// the decoding timestamps (for streams that give none, or odd ones).
constexpr std::size_t kRecentPackets = 32;

}  // namespace

bool StampsUntrusted(const std::vector<PacketStamp>& first, bool reorders) {
    std::vector<std::int64_t> stamps;
    stamps.reserve(first.size());
    bool increasing = true;
    for (const PacketStamp& p : first) {
        if (!p.hasPts)
            return true;
        if (!stamps.empty() && p.pts <= stamps.back())
            increasing = false;
        stamps.push_back(p.pts);
    }
    std::sort(stamps.begin(), stamps.end());
    if (std::adjacent_find(stamps.begin(), stamps.end()) != stamps.end())
        return true;
    // A few packets in increasing order prove nothing about reordering.
    constexpr std::size_t kEnoughPackets = 4;
    return reorders && increasing && first.size() >= kEnoughPackets;
}

bool PresentationIndex::Build(const std::vector<PacketStamp>& packets) {
    *this = PresentationIndex{};
    m_whole = true;  // nothing is numbered before the table is complete
    // As Add would make it packet by packet, sorted once.
    m_all.reserve(packets.size());
    std::vector<std::int64_t> keys;
    for (const PacketStamp& p : packets) {
        if (!p.hasPts)
            return false;
        const std::int64_t earliest = p.hasDts ? std::min(p.pts, p.dts) : p.pts;
        m_startSeek = m_any ? std::min(m_startSeek, earliest) : earliest;
        m_any = true;
        if (p.key)
            keys.push_back(p.pts);
        if (!p.discard)
            m_all.push_back(p.pts);
    }
    std::sort(m_all.begin(), m_all.end());
    m_all.erase(std::unique(m_all.begin(), m_all.end()), m_all.end());
    std::sort(keys.begin(), keys.end());
    m_keys.reserve(keys.size());
    for (std::int64_t pts : keys)
        m_keys.push_back(Key{pts});
    Finish();
    if (m_all.empty())
        return false;
    StartAt(m_all.front());
    return true;
}

bool PresentationIndex::Add(const PacketStamp& p) {
    if (m_finished || !p.hasPts)
        return false;
    if (!m_whole && p.pts < m_horizon)
        return false;  // it would be shown among pictures already numbered
    const std::int64_t earliest = p.hasDts ? std::min(p.pts, p.dts) : p.pts;
    m_startSeek = m_any ? std::min(m_startSeek, earliest) : earliest;
    m_any = true;
    // Key frames cut away by an edit list are still where decoding of the
    // pictures after them starts.
    if (p.key) {
        const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), p.pts,
                                         [](const Key& k, std::int64_t t) { return k.pts < t; });
        m_keys.insert(at, Key{p.pts});
    }
    if (!p.discard) {
        // Two pictures with one timestamp cannot both be shown: one is kept.
        const auto at = std::lower_bound(m_all.begin(), m_all.end(), p.pts);
        if (at == m_all.end() || *at != p.pts)
            m_all.insert(at, p.pts);
    }
    if (p.hasDts)
        m_lastDts = std::max(m_lastDts, p.dts);
    if (m_recent.size() < kRecentPackets) {
        m_recent.push_back(p.pts);
    } else {
        m_recent[m_recentNext] = p.pts;
        m_recentNext = (m_recentNext + 1) % kRecentPackets;
    }
    // Without decoding timestamps only the ring bounds what is to come; it
    // is only trusted once full.
    std::int64_t bound = *std::min_element(m_recent.begin(), m_recent.end());
    if (p.hasDts)
        bound = std::min(bound, m_lastDts);
    else if (m_recent.size() < kRecentPackets)
        bound = INT64_MIN;
    m_horizon = std::max(m_horizon, bound);
    GrowKeyGap();
    return true;
}

void PresentationIndex::Finish() {
    m_finished = true;
    m_horizon = INT64_MAX;
    GrowKeyGap();
}

void PresentationIndex::StartAt(std::int64_t firstPts) {
    m_start = firstPts;
    m_maxKeyGap = 1;
    m_gapKeys = 0;
    GrowKeyGap();
}

std::size_t PresentationIndex::StartIndex() const {
    return static_cast<std::size_t>(std::lower_bound(m_all.begin(), m_all.end(), m_start) -
                                    m_all.begin());
}

std::size_t PresentationIndex::NumberedEnd() const {
    if (m_finished)
        return m_all.size();
    return static_cast<std::size_t>(std::lower_bound(m_all.begin(), m_all.end(), m_horizon) -
                                    m_all.begin());
}

int PresentationIndex::Count() const {
    const std::size_t start = StartIndex();
    const std::size_t end = NumberedEnd();
    return end > start ? static_cast<int>(end - start) : 0;
}

std::vector<std::int64_t> PresentationIndex::Timestamps() const {
    const std::size_t start = StartIndex();
    const std::size_t end = std::max(start, NumberedEnd());
    return {m_all.begin() + static_cast<std::ptrdiff_t>(start),
            m_all.begin() + static_cast<std::ptrdiff_t>(end)};
}

void PresentationIndex::GrowKeyGap() {
    // The widest gap between key frames, in pictures, over the key frames
    // whose place is known.
    const std::size_t start = StartIndex();
    while (m_gapKeys < KeyCount() && (m_finished || m_keys[m_gapKeys].pts < m_horizon)) {
        if (m_gapKeys > 0) {
            auto rank = [&](std::int64_t pts) {
                const std::size_t at = static_cast<std::size_t>(
                    std::lower_bound(m_all.begin(), m_all.end(), pts) - m_all.begin());
                return at > start ? static_cast<int>(at - start) : 0;
            };
            m_maxKeyGap = std::max(m_maxKeyGap,
                                   rank(m_keys[m_gapKeys].pts) - rank(m_keys[m_gapKeys - 1].pts));
        }
        ++m_gapKeys;
    }
}

int PresentationIndex::NumberOf(std::int64_t pts) const {
    if (!m_finished && pts >= m_horizon)
        return kUnknown;
    if (pts < m_start)
        return -1;
    auto it = std::lower_bound(m_all.begin(), m_all.end(), pts);
    if (it == m_all.end() || *it != pts)
        return -1;
    return static_cast<int>(static_cast<std::size_t>(it - m_all.begin()) - StartIndex());
}

int PresentationIndex::KeyAtOrBefore(int number) const {
    if (number < 0 || number >= Count())
        return -1;
    const std::int64_t pts = Timestamp(number);
    auto it = std::upper_bound(m_keys.begin(), m_keys.end(), pts,
                               [](std::int64_t t, const Key& k) { return t < k.pts; });
    return static_cast<int>(it - m_keys.begin()) - 1;
}

bool PresentationIndex::DecodeForward(int target, int next, bool atEnd) const {
    const int count = Count();
    if (atEnd || next < 0 || target < next || next >= count || target >= count)
        return false;
    if (target - next <= m_maxKeyGap)
        return true;
    const int key = KeyAtOrBefore(target);
    return key < 0 || m_keys[key].pts <= Timestamp(next);
}
