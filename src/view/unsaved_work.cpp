// Whether the analysis holds work "Grabar" has not kept, and the question
// asked before it would be lost (closing, "Recuperar", "IniDat"). Judged by
// content, not by a flag every handler sets: a fingerprint of what is saved,
// so modes, selections and settings never count, and a change undone by hand
// is no change.
#include <cstring>
#include <type_traits>

#include "view/view.h"

namespace {

class Fingerprint {
public:
    template <class T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&value, sizeof value);
    }
    void Add(const std::string& text) {
        Add(text.size());
        Bytes(text.data(), text.size());
    }
    std::uint64_t Value() const { return m_hash; }

private:
    // Eight bytes a step (the figures and trajectories are some 65 kB,
    // asked after every action): each step is a bijection of the hash, so
    // one changed word always changes it.
    void Bytes(const void* data, std::size_t count) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::size_t i = 0;
        for (; i + 8 <= count; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            Mix(word);
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, bytes + i, count - i);
        Mix(tail ^ (static_cast<std::uint64_t>(count - i) << 56));
    }
    void Mix(std::uint64_t word) {
        m_hash = (m_hash ^ word) * 0x9E3779B97F4A7C15ULL;
        m_hash ^= m_hash >> 29;
    }
    std::uint64_t m_hash = 0xcbf29ce484222325ULL;
};

}  // namespace

std::uint64_t CVorView::WorkFingerprint() const {
    Fingerprint f;
    // References and the scales they set.
    f.Add(m_scaleSetX);
    f.Add(m_scaleSetY);
    f.Add(m_scaleSetX1);
    f.Add(m_scaleSetY1);
    f.Add(m_refLengthX);
    f.Add(m_refLengthY);
    f.Add(m_refLengthX1);
    f.Add(m_refLengthY1);
    f.Add(m_measureLengthX);
    f.Add(m_measureLengthY);
    f.Add(m_measureRefX0);
    f.Add(m_measureRefX1);
    f.Add(m_measureRefY0);
    f.Add(m_measureRefY1);
    f.Add(m_refPointsX);
    f.Add(m_refPointsY);
    f.Add(m_refPointsX1);
    f.Add(m_refPointsY1);
    f.Add(m_angleRef);
    // The origin once placed; the default one only follows the picture
    // shown, which is no work.
    const bool defaultOrigin = !m_originChosen && m_origin == DefaultOrigin();
    f.Add(defaultOrigin);
    if (!defaultOrigin)
        f.Add(m_origin);
    // Figures and trajectories. The centres of gravity and head outlines
    // are left out: they follow from the landmarks (the paint recomputes
    // them), so a paint after a load is no change.
    f.Add(m_figures);
    f.Add(m_trajectories);
    f.Add(m_trajectoryCount);
    f.Add(m_trajectoryMax);
    // Measurements: distances, angles, the flight fit and the action log.
    f.Add(m_measurePoints);
    f.Add(m_anglePoints);
    f.Add(m_lastDistX);
    f.Add(m_lastDistY);
    f.Add(m_figureTime);
    f.Add(m_fitInvalid);
    f.Add(m_flightPathCoef);
    f.Add(m_verticalCoef);
    f.Add(m_horizontalCoef);
    f.Add(m_logCount);
    for (const std::string& entry : m_logEntries)
        f.Add(entry);
    return f.Value();
}

bool CVorView::IsModified() const {
    return m_markedModified || WorkFingerprint() != m_savedWork;
}

void CVorView::SetModifiedFlag(bool modified) {
    m_markedModified = modified;
    if (!modified)
        m_savedWork = WorkFingerprint();
}

bool CVorView::SaveModified() {
    if (!IsModified())
        return true;
    switch (m_platform.AskSaveChanges()) {
        case SaveChangesAnswer::Yes:
            return SaveCoordinatesAs();
        case SaveChangesAnswer::No:
            return true;
        case SaveChangesAnswer::Cancel:
            break;
    }
    return false;
}
