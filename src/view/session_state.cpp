// The session as text: every field of the analysis and of the picture source
// by name, one field a line, values separated by blanks (arrays flattened,
// texts as hex bytes, doubles in the shortest form that reads back exactly).
// A new field of the analysis is one line in VisitAnalysisFields.
#include "view/session_state.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <type_traits>
#include <vector>

#include "base/c_locale.h"
#include "image/picture_paths.h"
#include "view/analysis_fields.h"
#include "view/view.h"

namespace {

constexpr const char* kHeader = "KVX session 1";
constexpr const char* kTrailer = "end";

// The fields of the picture source, apart from the view.
struct SourceFields {
    int kind = static_cast<int>(SourceKind::None);
    int frame = 0;
    int filmByVideo = 0;  // the film came through "Abrir Video"
    int pictureHeld = 0;  // a still picture is shown (also with no source kind)
    std::string openPath;
    int width = 0;  // the picture size fields, as they stand
    int height = 0;
    // The view transform, whether the user chose the zoom, and whether the
    // origin is the user's (or a file's) rather than the picture's corner.
    double scale = 1.0;
    double x = 0.0;
    double y = 0.0;
    int userZoom = 0;
    int originChosen = 0;
    int modified = 0;
    // What "Seguir" noted of each landmark (the doubtful ones show).
    std::array<FollowNote, kMaxFigures * kLandmarkCount> landmarkNotes{};
    // What times the plots and the CSV take: whether "Tray Cubic"'s were
    // confirmed, and the film frame and time each figure and trajectory
    // point was stored on.
    int flightTimesConfirmed = 0;
    std::array<CVorView::FilmStamp, kMaxFigures> figureStamps{};
    std::vector<CVorView::FilmStamp> trajectoryStamps =
        std::vector<CVorView::FilmStamp>(kMaxTrajectories * kTrajectorySlots);
};

// The fields of the analysis the file keeps, as `v(name, field)` on `state`.
template <class State, class Visit>
void VisitKeptFields(State& state, Visit&& v) {
    VisitAnalysisFields([&](const char* name, auto member, auto... notKept) {
        if constexpr (sizeof...(notKept) == 0)
            v(name, state.*member);
    });
}

// Marks a field an older text may lack: read when its line is there (and
// then whole), left at its default when not.
struct Optional {};

template <class Source, class Visit>
void VisitSourceFields(Source& s, Visit&& v) {
    v("source.kind", s.kind);
    v("source.frame", s.frame);
    v("source.filmByVideo", s.filmByVideo);
    v("source.pictureHeld", s.pictureHeld);
    v("source.openPath", s.openPath);
    v("source.width", s.width);
    v("source.height", s.height);
    v("view.scale", s.scale);
    v("view.x", s.x);
    v("view.y", s.y);
    v("view.userZoom", s.userZoom);
    v("view.originChosen", s.originChosen);
    v("session.modified", s.modified);
    v("follow.landmarkNotes", s.landmarkNotes);
    // Texts written before the film stamps were kept lack these three: the
    // defaults (no confirmed times, no stamps) time such a session as it was.
    v("kinematics.flightTimesConfirmed", s.flightTimesConfirmed, Optional{});
    v("film.figureStamps", s.figureStamps, Optional{});
    v("film.trajectoryStamps", s.trajectoryStamps, Optional{});
}

// ---- writing ----

// Numbers by std::to_chars: no locale, and doubles in the shortest form
// that reads back exactly.
template <class Number>
void PutNumber(std::string& out, Number v) {
    char buffer[40];
    buffer[0] = ' ';
    const auto [end, error] = std::to_chars(buffer + 1, buffer + sizeof buffer, v);
    (void)error;  // the buffer holds any int or double
    out.append(buffer, end);
}
void Put(std::string& out, int v) {
    PutNumber(out, v);
}
void Put(std::string& out, unsigned v) {
    PutNumber(out, v);
}
void Put(std::string& out, double v) {
    PutNumber(out, v);
}
void Put(std::string& out, const Point& p) {
    PutNumber(out, p.x);
    PutNumber(out, p.y);
}
void Put(std::string& out, const std::string& text) {
    // Hex bytes, "-" for an empty text: no blank or line break can end up in it.
    out += ' ';
    if (text.empty()) {
        out += '-';
        return;
    }
    static const char kDigits[] = "0123456789abcdef";
    for (unsigned char c : text) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
}
void Put(std::string& out, const FollowNote& n) {
    PutNumber(out, n.set ? 1 : 0);
    PutNumber(out, n.doubtful ? 1 : 0);
    Put(out, n.stored);
    PutNumber(out, n.x);
    PutNumber(out, n.y);
}
void Put(std::string& out, const CVorView::FilmStamp& stamp) {
    PutNumber(out, stamp.frame);
    PutNumber(out, stamp.seconds);
}
template <class T, std::size_t N>
void Put(std::string& out, const std::array<T, N>& a) {
    for (const T& e : a)
        Put(out, e);
}
template <class T>
void Put(std::string& out, const std::vector<T>& a) {
    for (const T& e : a)
        Put(out, e);
}

// Types whose bytes are their value and nothing else (no padding): these are
// compared as they lie; others field by field.
template <class T>
constexpr bool kPadless = std::is_arithmetic_v<T>;
template <>
constexpr bool kPadless<Point> = sizeof(Point) == 2 * sizeof(Point{}.x);
template <class T, std::size_t N>
constexpr bool kPadless<std::array<T, N>> = kPadless<T> && sizeof(std::array<T, N>) == N * sizeof(T);

// The bytes a value is made of: equal bytes give the same text (doubles
// compared bit by bit, so -0 is not taken for 0).
template <class T>
    requires kPadless<T>
void AppendBytes(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void AppendBytes(std::string& out, const std::string& text) {
    AppendBytes(out, text.size());
    out += text;
}
// The memo takes these two field by field (PackStamp, and AppendBytes for a
// FollowNote): a field added to either changes its size here, unless it
// fits a padding hole, and must be added there too.
struct FilmStampFields {
    int frame;
    double seconds;
};
static_assert(sizeof(CVorView::FilmStamp) == sizeof(FilmStampFields),
              "FilmStamp changed: update PackStamp");
struct FollowNoteFields {
    bool set;
    bool doubtful;
    Point stored;
    double x;
    double y;
};
static_assert(sizeof(FollowNote) == sizeof(FollowNoteFields),
              "FollowNote changed: update AppendBytes(std::string&, const FollowNote&)");

// A stamp's values, without the padding between them.
constexpr std::size_t kPackedStamp =
    sizeof(CVorView::FilmStamp::frame) + sizeof(CVorView::FilmStamp::seconds);
char* PackStamp(char* to, const CVorView::FilmStamp& stamp) {
    std::memcpy(to, &stamp.frame, sizeof stamp.frame);
    std::memcpy(to + sizeof stamp.frame, &stamp.seconds, sizeof stamp.seconds);
    return to + kPackedStamp;
}
void AppendBytes(std::string& out, const CVorView::FilmStamp& stamp) {
    char packed[kPackedStamp];
    PackStamp(packed, stamp);
    out.append(packed, kPackedStamp);
}
void AppendBytes(std::string& out, const FollowNote& note) {
    AppendBytes(out, note.set);
    AppendBytes(out, note.doubtful);
    AppendBytes(out, note.stored);
    AppendBytes(out, note.x);
    AppendBytes(out, note.y);
}
template <class T, std::size_t N>
    requires(!kPadless<std::array<T, N>>)
void AppendBytes(std::string& out, const std::array<T, N>& a) {
    for (const T& e : a)
        AppendBytes(out, e);
}
template <class T>
void AppendBytes(std::string& out, const std::vector<T>& v) {
    AppendBytes(out, v.size());
    if constexpr (kPadless<T>) {
        out.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
    } else if constexpr (std::is_same_v<T, CVorView::FilmStamp>) {
        // A trajectory's stamps are many: their values packed in one go.
        const std::size_t at = out.size();
        out.resize(at + v.size() * kPackedStamp);
        char* to = out.data() + at;
        for (const T& e : v)
            to = PackStamp(to, e);
    } else {
        for (const T& e : v)
            AppendBytes(out, e);
    }
}

// Where a value's bytes lie when they are its whole content.
template <class T>
bool PlainBytes(const T& value, const char*& data, std::size_t& size) {
    if constexpr (kPadless<T>) {
        data = reinterpret_cast<const char*>(&value);
        size = sizeof value;
        return true;
    }
    return false;
}
template <class T>
bool PlainBytes(const std::vector<T>& v, const char*& data, std::size_t& size) {
    if constexpr (kPadless<T>) {
        data = reinterpret_cast<const char*>(v.data());
        size = v.size() * sizeof(T);
        return true;
    }
    return false;
}

struct Writer {
    std::string& out;
    SessionTextMemo* memo = nullptr;
    std::size_t index = 0;  // the field's place in the memo

    template <class T>
    static void Line(std::string& to, const char* name, const T& field) {
        to += name;
        Put(to, field);
        to += '\n';
    }
    template <class T>
    void operator()(const char* name, const T& field, Optional) {
        (*this)(name, field);
    }
    template <class T>
    void operator()(const char* name, const T& field) {
        if (memo == nullptr) {
            Line(out, name, field);
            return;
        }
        if (memo->fields.size() <= index)
            memo->fields.resize(index + 1);
        SessionTextMemo::Field& kept = memo->fields[index++];
        // Fields of plain bytes (the figures, the trajectories) are compared
        // where they are; others (texts, the film stamps, whose padding holds
        // no value) as the bytes of their values.
        const char* data = nullptr;
        std::size_t size = 0;
        std::string& bytes = memo->scratch;
        if (!PlainBytes(field, data, size)) {
            bytes.clear();
            AppendBytes(bytes, field);
            data = bytes.data();
            size = bytes.size();
        }
        if (kept.line.empty() || kept.bytes.size() != size ||
            std::memcmp(kept.bytes.data(), data, size) != 0) {
            kept.line.clear();
            Line(kept.line, name, field);
            kept.bytes.assign(data, size);
        }
        out += kept.line;
    }
};

// ---- reading ----

class Tokens {
public:
    explicit Tokens(const std::string& line) : m_in(line) {}
    bool Next(std::string& token) { return static_cast<bool>(m_in >> token); }
    bool AtEnd() {
        std::string rest;
        return !(m_in >> rest);
    }

private:
    std::istringstream m_in;
};

bool Get(Tokens& t, int& v) {
    std::string s;
    if (!t.Next(s))
        return false;
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n < INT32_MIN || n > INT32_MAX)
        return false;
    v = static_cast<int>(n);
    return true;
}
bool Get(Tokens& t, unsigned& v) {
    std::string s;
    if (!t.Next(s) || s.empty() || s[0] == '-')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long n = std::strtoul(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n > UINT32_MAX)
        return false;
    v = static_cast<unsigned>(n);
    return true;
}
bool Get(Tokens& t, double& v) {
    std::string s;
    if (!t.Next(s))
        return false;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    return error == std::errc() && end == s.data() + s.size();
}
bool Get(Tokens& t, Point& p) {
    return Get(t, p.x) && Get(t, p.y);
}
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
bool Get(Tokens& t, std::string& text) {
    std::string s;
    if (!t.Next(s))
        return false;
    text.clear();
    if (s == "-")
        return true;
    if (s.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < s.size(); i += 2) {
        const int hi = HexValue(s[i]);
        const int lo = HexValue(s[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        text += static_cast<char>(hi * 16 + lo);
    }
    return true;
}
bool Get(Tokens& t, FollowNote& n) {
    int set = 0;
    int doubtful = 0;
    if (!Get(t, set) || !Get(t, doubtful) || !Get(t, n.stored) || !Get(t, n.x) || !Get(t, n.y))
        return false;
    n.set = set != 0;
    n.doubtful = doubtful != 0;
    return true;
}
bool Get(Tokens& t, CVorView::FilmStamp& stamp) {
    return Get(t, stamp.frame) && Get(t, stamp.seconds);
}
template <class T, std::size_t N>
bool Get(Tokens& t, std::array<T, N>& a) {
    for (T& e : a) {
        if (!Get(t, e))
            return false;
    }
    return true;
}
// As many values as the vector holds already.
template <class T>
bool Get(Tokens& t, std::vector<T>& a) {
    for (T& e : a) {
        if (!Get(t, e))
            return false;
    }
    return true;
}

// Reads each field from its line; every field must be there, whole (an
// optional one may be missing, but not damaged).
struct Reader {
    const std::map<std::string, std::string>& lines;
    bool ok = true;
    template <class T>
    void operator()(const char* name, T& field, Optional) {
        if (lines.find(name) != lines.end())
            (*this)(name, field);
    }
    template <class T>
    void operator()(const char* name, T& field) {
        const auto it = lines.find(name);
        if (it == lines.end()) {
            ok = false;
            return;
        }
        Tokens tokens(it->second);
        T value = field;
        if (!Get(tokens, value) || !tokens.AtEnd()) {
            ok = false;
            return;
        }
        field = value;
    }
};

// Whether the counters and indices of a restored state lie where the view
// can bring them: the view indexes its arrays by them. A text holding others
// is damaged.
bool WithinReach(const AnalysisState& s) {
    auto in = [](int v, int low, int high) { return v >= low && v <= high; };
    for (int t = 0; t < kMaxTrajectories; ++t) {
        if (!in(s.m_trajectoryCount[t], 0, kTrajectorySlots) ||
            !in(s.m_trajectoryMax[t], 0, kTrajectorySlots))
            return false;
    }
    return in(s.m_activeFigure, 0, kMaxFigures - 1) &&
           in(s.m_activeTrajectory, 0, kMaxTrajectories - 1) &&
           in(s.m_nextLandmark, 0, kVertex) && in(s.m_logCount, 0, kLogCapacity) &&
           in(s.m_refClickCount, 0, 2) && in(s.m_distClickCount, 0, 2) &&
           in(s.m_angleRefClickCount, 0, 2) && in(s.m_angleClickCount, 0, kAnglePointSlots);
}

// The names of the fields a text holds.
const std::set<std::string>& KnownFields() {
    static const std::set<std::string> names = [] {
        std::set<std::string> n;
        auto add = [&](const char* name, auto&&...) { n.insert(name); };
        AnalysisState state(Rect{});
        VisitKeptFields(state, add);
        SourceFields source;
        VisitSourceFields(source, add);
        return n;
    }();
    return names;
}

// The text's lines by field name; false without header and trailer (a text
// cut short) or with a field twice. Lines of no field (a later build's) are
// passed over, not kept: however many a text holds, it takes no memory.
bool SplitLines(const std::string& text, std::map<std::string, std::string>& lines) {
    const std::set<std::string>& known = KnownFields();
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader)
        return false;
    bool ended = false;
    while (std::getline(in, line)) {
        if (ended)
            return false;  // nothing after the trailer
        if (line == kTrailer) {
            ended = true;
            continue;
        }
        const std::size_t blank = line.find(' ');
        std::string name = line.substr(0, blank);
        if (name.empty())
            return false;
        if (known.count(name) == 0)
            continue;
        std::string values = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (!lines.emplace(std::move(name), std::move(values)).second)
            return false;
    }
    return ended;
}

}  // namespace

std::string FormatSessionState(const CVorView& view, SessionTextMemo* memo) {
    std::string out = std::string(kHeader) + "\n";
    out.reserve(256 * 1024);
    Writer writer{out, memo};
    VisitKeptFields(view, writer);
    SourceFields source;
    source.kind = static_cast<int>(view.m_sourceKind);
    source.frame = view.m_videoFrame;
    source.filmByVideo = view.m_filmByVideo ? 1 : 0;
    source.pictureHeld = view.m_pixels ? 1 : 0;
    source.openPath = view.m_imageOpenPath;
    source.width = view.m_imageWidth;
    source.height = view.m_imageHeight;
    source.scale = view.m_viewTransform.scale;
    source.x = view.m_viewTransform.x;
    source.y = view.m_viewTransform.y;
    source.userZoom = view.m_userZoom ? 1 : 0;
    source.originChosen = view.m_originChosen ? 1 : 0;
    for (int a = 0; a < kMaxFigures; ++a)
        for (int n = 0; n < kLandmarkCount; ++n)
            source.landmarkNotes[static_cast<std::size_t>(a * kLandmarkCount + n)] =
                view.m_follow.LandmarkNote(a, n);
    source.modified = view.IsModified() ? 1 : 0;
    source.flightTimesConfirmed = view.m_flightTimesConfirmed ? 1 : 0;
    source.figureStamps = view.m_figureStamps;
    source.trajectoryStamps = view.m_trajectoryStamps;
    VisitSourceFields(source, writer);
    out += kTrailer;
    out += '\n';
    return out;
}

bool RestoreSessionState(CVorView& view, const std::string& text) {
    std::map<std::string, std::string> lines;
    if (!SplitLines(text, lines))
        return false;
    // Every field is read into a scratch state first: a text that does not
    // read whole changes nothing.
    AnalysisState scratch(view.m_screenRect);
    Reader check{lines};
    VisitKeptFields(scratch, check);
    SourceFields source;
    VisitSourceFields(source, check);
    if (!check.ok || !WithinReach(scratch))
        return false;
    const int kind = source.kind;
    if (kind != static_cast<int>(SourceKind::None) && kind != static_cast<int>(SourceKind::Film) &&
        kind != static_cast<int>(SourceKind::Jpeg) && kind != static_cast<int>(SourceKind::Bmp))
        return false;

    // The source first (opening it fits the view and may move the origin),
    // then every field and the view as they were.
    view.ReopenSource(static_cast<SourceKind>(kind), source.openPath, source.frame,
                      source.filmByVideo != 0, source.pictureHeld != 0);
    Reader apply{lines};
    VisitKeptFields(view, apply);
    if (!source.pictureHeld) {
        // No picture to read them from: the sizes as they were left.
        view.m_imageWidth = source.width;
        view.m_imageHeight = source.height;
    }
    view.m_viewTransform = ViewTransform{source.scale, source.x, source.y};
    view.m_userZoom = source.userZoom != 0;
    view.m_originChosen = source.originChosen != 0;
    for (int a = 0; a < kMaxFigures; ++a)
        for (int n = 0; n < kLandmarkCount; ++n)
            view.m_follow.LandmarkNote(a, n) =
                source.landmarkNotes[static_cast<std::size_t>(a * kLandmarkCount + n)];
    view.m_flightTimesConfirmed = source.flightTimesConfirmed != 0;
    view.m_figureStamps = source.figureStamps;
    view.m_trajectoryStamps = source.trajectoryStamps;
    view.SetModifiedFlag(source.modified != 0);
    view.FullRedraw();
    return true;
}
