// What "Seguir" remembers beside the analysis state, and nothing of it goes
// to the analysis or to files: the grey picture each figure and trajectory
// point was completed on (a small cache bounded in pictures and bytes), the
// exact position tracking gave each point it stored (so that rounding to
// whole pixels does not add up over the frames), and which stored points the
// tracking doubts.
//
// A note about a point holds only while that point still has the value the
// note was taken for: a click, a delete, a reset or a load that changes the
// point ends the note by itself.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "analysis/analysis_state.h"
#include "base/geometry.h"
#include "base/picture_budget.h"
#include "tracking/figure_tracker.h"
#include "tracking/grey_picture.h"
#include "tracking/point_tracker.h"

// Which picture: a film frame (kind -1 with its frame) or a still picture or
// sequence member (kind 0 or 1, frame -1), by the path the view holds.
struct FollowPictureKey {
    int kind = 10;
    std::string path;
    int frame = -1;
    friend bool operator==(const FollowPictureKey&, const FollowPictureKey&) = default;
};

// The picture in the cache (id, never 0 for a real one) a point was stored on.
struct FollowPlace {
    std::uint32_t picture = 0;
    int frame = -1;  // the film frame, -1 for a still picture
};

// A stored point as tracking left it: its exact client position and whether
// it is doubtful, valid while the point still holds `stored`.
struct FollowNote {
    bool set = false;
    bool doubtful = false;
    Point stored{};
    double x = 0.0;
    double y = 0.0;
};

class FollowPictureCache {
public:
    static constexpr int kMaxPictures = 12;
    static constexpr std::int64_t kMaxBytes = kPictureBudgetBytes / 4;

    // The id of the picture held under `key`, 0 when none; a hit counts as use.
    std::uint32_t Find(const FollowPictureKey& key);
    // Holds `grey` under `key` (replacing what was held there) and returns its
    // id; the least recently used pictures make room. 0 when it cannot be held.
    std::uint32_t Store(const FollowPictureKey& key, GreyPicture grey);
    // The picture of `id`, null when it is no longer held.
    const GreyPicture* Get(std::uint32_t id);
    int Count() const { return static_cast<int>(m_entries.size()); }
    std::int64_t Bytes() const;

private:
    struct Entry {
        std::uint32_t id = 0;
        FollowPictureKey key;
        std::unique_ptr<GreyPicture> grey;
        std::uint64_t lastUse = 0;
    };
    std::list<Entry> m_entries;
    std::uint32_t m_nextId = 1;
    std::uint64_t m_clock = 0;
};

class FollowMemory {
public:
    FollowMemory();

    FollowPictureCache pictures;
    PointTracker tracker;  // keeps its working buffers between presses
    FigureTracker figureTracker;
    // The figure the last press of "Seguir" proposed, -1 for none.
    int lastProposed = -1;
    // The figure drawn as proposed until the user steps or captures on, and
    // the picture it was proposed on; -1 for none.
    int shownProposal = -1;
    FollowPictureKey shownOn;

    // Indices outside the tables are refused: such an access gets a blank
    // note or place of its own that nothing else reads, and is counted, so
    // no other point's note is overwritten.
    FollowPlace& FigurePlace(int figure) {
        return Slot(m_figurePlaces, m_sparePlace, In(figure, kMaxFigures), figure);
    }
    FollowNote& LandmarkNote(int figure, int landmark) {
        return Slot(m_landmarkNotes, m_spareNote,
                    In(figure, kMaxFigures) && In(landmark, kLandmarkCount),
                    figure * kLandmarkCount + landmark);
    }
    // Read only: a blank note outside the tables.
    const FollowNote& LandmarkNote(int figure, int landmark) const {
        static const FollowNote blank;
        if (!In(figure, kMaxFigures) || !In(landmark, kLandmarkCount))
            return blank;
        return m_landmarkNotes[static_cast<std::size_t>(figure) * kLandmarkCount + landmark];
    }
    FollowPlace& TrajectoryPlace(int trajectory, int slot) {
        return Slot(m_trajectoryPlaces, m_sparePlace,
                    In(trajectory, kMaxTrajectories) && In(slot, kTrajectorySlots),
                    trajectory * kTrajectorySlots + slot);
    }
    FollowNote& TrajectoryNote(int trajectory, int slot) {
        return Slot(m_trajectoryNotes, m_spareNote,
                    In(trajectory, kMaxTrajectories) && In(slot, kTrajectorySlots),
                    trajectory * kTrajectorySlots + slot);
    }
    // The slot the last trajectory point was written to, -1 for none.
    int& LastTrajectorySlot(int trajectory) {
        return Slot(m_lastTrajectorySlot, m_spareSlot, In(trajectory, kMaxTrajectories),
                    trajectory);
    }
    // Accesses refused so far.
    int Refused() const { return m_refused; }

    // True when `note` was taken for `current` and says doubtful.
    static bool Doubtful(const FollowNote& note, Point current) {
        return note.set && note.doubtful && note.stored == current;
    }
    // True when `current` is a point tracking proposed (not one placed by
    // hand or loaded).
    static bool Proposed(const FollowNote& note, Point current) {
        return note.set && note.stored == current;
    }
    // Where tracking starts from for a point that holds `current`: the exact
    // position of the note taken for it, else the point itself.
    static void StartOf(const FollowNote& note, Point current, double& x, double& y);

    // The pictures of the figures and trajectory points are forgotten (the
    // figures now come from elsewhere, a coordinates file).
    void ForgetPlaces();

private:
    static bool In(int i, int n) { return i >= 0 && i < n; }
    template <class T>
    T& Slot(std::vector<T>& table, T& spare, bool inRange, int index) {
        if (inRange)
            return table[static_cast<std::size_t>(index)];
        ++m_refused;
        spare = T{};
        if constexpr (std::is_same_v<T, int>)
            spare = -1;
        return spare;
    }

    std::vector<FollowPlace> m_figurePlaces;
    std::vector<FollowNote> m_landmarkNotes;
    std::vector<FollowPlace> m_trajectoryPlaces;
    std::vector<FollowNote> m_trajectoryNotes;
    std::vector<int> m_lastTrajectorySlot;
    FollowPlace m_sparePlace;
    FollowNote m_spareNote;
    int m_spareSlot = -1;
    int m_refused = 0;
};
