/*
 * Holds grey pictures within count and byte limits, and picks the exact position tracking resumes
 * from. Store hands out an id for callers to keep; Get turns it back into the picture, or null
 * once eviction or replacement has removed it. Find, Store and Get advance one clock, whose stamps
 * decide which picture goes first.
 */
#include "view/follow_memory.h"

#include <utility>

std::uint32_t FollowPictureCache::Find(const FollowPictureKey& key) {
    for (Entry& e : m_entries) {
        if (e.key == key) {
            e.lastUse = ++m_clock;
            return e.id;
        }
    }
    return 0;
}

std::uint32_t FollowPictureCache::Store(const FollowPictureKey& key, GreyPicture grey) {
    if (grey.Empty() || grey.ByteCount() > kMaxBytes)
        return 0;
    // Dropping the old entry first frees its room before the limits are checked; its id then finds
    // nothing.
    m_entries.remove_if([&](const Entry& e) { return e.key == key; });
    // Room by pictures and by bytes, the least recently used going first.
    while (!m_entries.empty() &&
           (Count() >= kMaxPictures || Bytes() + grey.ByteCount() > kMaxBytes)) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        }
        m_entries.erase(oldest);
    }
    Entry e;
    e.id = m_nextId++;
    // When the counter wraps, 0 is skipped because it means no picture.
    if (m_nextId == 0)
        m_nextId = 1;
    e.key = key;
    e.grey = std::make_unique<GreyPicture>(std::move(grey));
    e.lastUse = ++m_clock;
    m_entries.push_back(std::move(e));
    return m_entries.back().id;
}

const GreyPicture* FollowPictureCache::Get(std::uint32_t id) {
    if (id == 0)
        return nullptr;
    for (Entry& e : m_entries) {
        if (e.id == id) {
            e.lastUse = ++m_clock;
            // The pointer lasts only until a Store evicts or replaces this entry.
            return e.grey.get();
        }
    }
    return nullptr;
}

std::int64_t FollowPictureCache::Bytes() const {
    std::int64_t total = 0;
    for (const Entry& e : m_entries)
        total += e.grey->ByteCount();
    return total;
}

FollowMemory::FollowMemory()
    : m_figurePlaces(kMaxFigures),
      m_landmarkNotes(static_cast<std::size_t>(kMaxFigures) * kLandmarkCount),
      m_trajectoryPlaces(static_cast<std::size_t>(kMaxTrajectories) * kTrajectorySlots),
      m_trajectoryNotes(static_cast<std::size_t>(kMaxTrajectories) * kTrajectorySlots),
      m_lastTrajectorySlot(kMaxTrajectories, -1) {}

void FollowMemory::StartOf(const FollowNote& note, Point current, double& x, double& y) {
    // With stored (100, 50) and x 100.4, an unmoved point resumes at 100.4; moved to (120, 50), it
    // starts at 120.
    if (note.set && note.stored == current) {
        x = note.x;
        y = note.y;
    } else {
        x = current.x;
        y = current.y;
    }
}

void FollowMemory::ForgetPlaces() {
    for (FollowPlace& p : m_figurePlaces)
        p = FollowPlace{};
    for (FollowPlace& p : m_trajectoryPlaces)
        p = FollowPlace{};
}
