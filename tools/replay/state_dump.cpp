/*
 * Prints a view's fields as text from one table that pairs each field name with a function
 * appending that field's lines. DumpState runs the whole table, so the table's order is the output
 * order. DumpField runs the one entry whose name matches and, for an element, filters its lines by
 * their prefix. The Str overloads decide how a value of each type looks, and picture data is
 * reduced to a hash.
 */
#include "replay/state_dump.h"

#include <functional>
#include <utility>

#include "base/c_locale.h"
#include "replay/text_quote.h"
#include "view/display_text.h"
#include "view/view.h"

namespace {

// A bool also lands here, by integral promotion, and prints as 0 or 1.
std::string Str(int v) {
    return FormatCLocale("%d", v);
}
// 17 significant digits are enough to tell any two doubles apart, so a change in the last bit
// shows; 0.1 prints as 0.10000000000000001.
std::string Str(double v) {
    return FormatCLocale("%.17g", v);
}
std::string Str(const Point& p) {
    return FormatCLocale("(%d, %d)", p.x, p.y);
}
std::string Str(const Rect& r) {
    return FormatCLocale("(%d, %d, %d, %d)", r.left, r.top, r.right, r.bottom);
}
std::string Str(const std::string& s) {
    return QuoteText(s);
}
// Red comes first, two digits a channel: red 255, green 128, blue 0 gives 0xFF8000.
std::string ColorStr(ColorRef c) {
    return FormatCLocale("0x%02X%02X%02X", RedOf(c), GreenOf(c), BlueOf(c));
}

using Lines = std::vector<std::string>;
using Printer = std::function<void(const CVorView&, Lines&)>;

// Str is chosen by the field's type at compile time, so a field of a new type needs its own
// overload.
template <class T>
void Scalar(Lines& out, const char* name, const T& v) {
    out.push_back(std::string(name) + " = " + Str(v));
}

// DumpField matches on this exact form, name[i] followed by a space, so a change of layout here
// also changes which elements it finds. An empty array gives no lines.
template <class Array>
void Array1(Lines& out, const char* name, const Array& a) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        out.push_back(std::string(name) + "[" + std::to_string(i) + "] = " + Str(a[i]));
    }
}

// Each row is asked for its own size, and the row index comes first: m_figures[3][7] is element 7
// of row 3.
template <class Array>
void Array2(Lines& out, const char* name, const Array& a) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < a[i].size(); ++j) {
            out.push_back(std::string(name) + "[" + std::to_string(i) + "][" + std::to_string(j) +
                          "] = " + Str(a[i][j]));
        }
    }
}

// The field name is written once and serves as table key, printed name and member access, so the
// three cannot drift apart.
#define KVX_SCALAR(f)                                               \
    {                                                               \
#f, [](const CVorView& v, Lines& o) { Scalar(o, #f, v.f); } \
    }
#define KVX_ARRAY1(f)                                               \
    {                                                               \
#f, [](const CVorView& v, Lines& o) { Array1(o, #f, v.f); } \
    }
#define KVX_ARRAY2(f)                                               \
    {                                                               \
#f, [](const CVorView& v, Lines& o) { Array2(o, #f, v.f); } \
    }

// Built at the first call and kept. In the entries written out by hand, the key and the name
// inside the printed text must agree: DumpField finds the entry by the key but picks elements by
// the printed text.
const std::vector<std::pair<std::string, Printer>>& Fields() {
    static const std::vector<std::pair<std::string, Printer>> fields = {
        KVX_SCALAR(m_scaleSetX),
        KVX_SCALAR(m_scaleSetY),
        KVX_SCALAR(m_scaleSetX1),
        KVX_SCALAR(m_scaleSetY1),
        KVX_SCALAR(m_refLengthX),
        KVX_SCALAR(m_measureLengthY),
        KVX_SCALAR(m_measureLengthX),
        KVX_SCALAR(m_refLengthY),
        KVX_SCALAR(m_refLengthX1),
        KVX_SCALAR(m_refLengthY1),
        KVX_SCALAR(m_measureRefX0),
        KVX_SCALAR(m_measureRefX1),
        KVX_SCALAR(m_measureRefY0),
        KVX_SCALAR(m_measureRefY1),
        KVX_ARRAY1(m_measurePoints),
        KVX_ARRAY2(m_figures),
        KVX_ARRAY1(m_angleRef),
        KVX_ARRAY1(m_anglePoints),
        KVX_ARRAY1(m_figureCg),
        KVX_ARRAY1(m_refPointsX1),
        KVX_ARRAY1(m_refPointsY1),
        KVX_ARRAY2(m_headOutline),
        KVX_ARRAY1(m_refPointsX),
        KVX_ARRAY1(m_refPointsY),
        KVX_ARRAY2(m_trajectories),
        KVX_SCALAR(m_idleScaleX),
        KVX_SCALAR(m_idleScaleY),
        KVX_SCALAR(m_cgHidden),
        KVX_SCALAR(m_idleAngle2),
        KVX_SCALAR(m_idleAngle3),
        KVX_SCALAR(m_idleDigitize21),
        KVX_SCALAR(m_idleDigitize13),
        KVX_SCALAR(m_idleDistance),
        KVX_SCALAR(m_idleAngleRef),
        KVX_SCALAR(m_idleScaleX1),
        KVX_SCALAR(m_idleScaleY1),
        KVX_SCALAR(m_idleDistance1),
        KVX_SCALAR(m_refClickCount),
        KVX_SCALAR(m_nextLandmark),
        KVX_SCALAR(m_distClickCount),
        KVX_SCALAR(m_angleRefClickCount),
        KVX_SCALAR(m_angleClickCount),
        KVX_SCALAR(m_idleTrajectory),
        KVX_ARRAY1(m_trajectoryMax),
        KVX_ARRAY1(m_trajectoryCount),
        KVX_SCALAR(m_activeFigure),
        KVX_SCALAR(m_fixedPoint),
        KVX_ARRAY1(m_figureVisible),
        KVX_ARRAY1(m_trajectoryVisible),
        KVX_SCALAR(m_activeTrajectory),
        KVX_SCALAR(m_fitInvalid),
        KVX_SCALAR(m_framesPerSecond),
        KVX_ARRAY1(m_figureTime),
        KVX_SCALAR(m_origin),
        KVX_SCALAR(m_markOrigin),
        KVX_ARRAY1(m_flightPathCoef),
        KVX_ARRAY1(m_verticalCoef),
        KVX_ARRAY1(m_horizontalCoef),
        KVX_SCALAR(m_printDefaultResults),
        KVX_SCALAR(m_printHeader),
        KVX_SCALAR(m_lastDistX),
        KVX_SCALAR(m_lastDistY),
        KVX_ARRAY1(m_logEntries),
        KVX_SCALAR(m_logCount),
        KVX_SCALAR(m_logEnabled),
        KVX_SCALAR(m_cgSex),
        KVX_SCALAR(m_screenRect),
        {"m_backgroundColor",
         [](const CVorView& v, Lines& o) {
             o.push_back("m_backgroundColor = " + ColorStr(v.m_backgroundColor));
         }},
        KVX_SCALAR(m_redrawImage),
        // The picture source.
        {"m_sourceKind",
         [](const CVorView& v, Lines& o) {
             // The cast gives Str a plain number, so renumbering SourceKind changes the dump.
             Scalar(o, "m_sourceKind", static_cast<int>(v.m_sourceKind));
         }},
        KVX_SCALAR(m_videoFrame),
        KVX_SCALAR(m_imagePath),
        KVX_SCALAR(m_imageWidth),
        KVX_SCALAR(m_imageHeight),
        {"m_pixels",
         [](const CVorView& v, Lines& o) {
             if (!v.m_pixels) {
                 o.push_back("m_pixels = null");
                 return;
             }
             // Three bytes a pixel, without row padding: 640 x 480 gives 921600. The factors are
             // widened first so that the product is not computed in int. A width or height of zero
             // or less gives 0 bytes, and the hash is then the start value.
             const std::size_t n = (v.m_imageWidth > 0 && v.m_imageHeight > 0)
                                       ? static_cast<std::size_t>(v.m_imageWidth) *
                                             static_cast<std::size_t>(v.m_imageHeight) * 3
                                       : 0;
             o.push_back(FormatCLocale("m_pixels = %zu bytes fnv1a64 %016llx", n,
                                       Fnv1a64(v.m_pixels.get(), n)));
         }},
        // The film picture the last paint drew: the frame shown, upright,
        // rows bottom-up without their padding.
        {"m_filmFrame",
         [](const CVorView& v, Lines& o) {
             const DrawnFilmPicture* p = v.m_film.LastDrawn();
             // The last drawn picture counts only while the source is film and the view still
             // stands on that frame; one left from another frame prints as null. The null test
             // must come before the reads through p.
             if (v.m_sourceKind != SourceKind::Film || p == nullptr || p->frame != v.m_videoFrame ||
                 p->width <= 0 || p->height <= 0) {
                 o.push_back("m_filmFrame = null");
                 return;
             }
             const std::size_t rowBytes = static_cast<std::size_t>(p->width) * 3;
             // Each row's hash seeds the next, which gives the same result as hashing the rows
             // laid end to end. With a width of 5 and a stride of 16, 15 bytes of each row are
             // hashed and the last is skipped, so padding cannot change the result.
             unsigned long long h = kFnv1a64Start;
             for (int r = 0; r < p->height; ++r)
                 h = Fnv1a64(p->bits + static_cast<std::size_t>(r) * p->stride, rowBytes, h);
             o.push_back(
                 FormatCLocale("m_filmFrame = %d x %d fnv1a64 %016llx", p->width, p->height, h));
         }},
        // client = picture x S + (X, Y)
        {"m_viewTransform",
         [](const CVorView& v, Lines& o) {
             const ViewTransform& t = v.m_viewTransform;
             o.push_back(
                 FormatCLocale("m_viewTransform = %.17g (%.17g, %.17g)", t.scale, t.x, t.y));
         }},
        // Which landmarks of each figure "Seguir" marked doubtful: character
        // n is 1 for landmark n.
        {"m_followDoubt",
         [](const CVorView& v, Lines& o) {
             for (int a = 0; a < kMaxFigures; ++a) {
                 std::string marks(kLandmarkCount, '0');
                 for (int n = 0; n < kLandmarkCount; ++n) {
                     if (FollowMemory::Doubtful(v.m_follow.LandmarkNote(a, n), v.m_figures[a][n]))
                         marks[n] = '1';
                 }
                 // One line a figure, with no second index, so DumpField finds m_followDoubt[2]
                 // but not m_followDoubt[2][5].
                 o.push_back("m_followDoubt[" + std::to_string(a) + "] = " + Str(marks));
             }
         }},
    };
    return fields;
}

#undef KVX_SCALAR
#undef KVX_ARRAY1
#undef KVX_ARRAY2

}  // namespace

// With a count of 0 the start value comes back unchanged, which lets calls be chained over split
// blocks.
unsigned long long Fnv1a64(const unsigned char* bytes, std::size_t count,
                           unsigned long long start) {
    unsigned long long h = start;
    for (std::size_t i = 0; i < count; ++i) {
        // The xor comes before the multiplication, as FNV-1a requires; the product wraps modulo
        // 2^64. Unsigned bytes keep values from 0x80 up from being sign-extended into the hash.
        h ^= bytes[i];
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::vector<std::string> DumpState(const CVorView& view) {
    Lines out;
    for (const auto& [name, print] : Fields())
        print(view, out);
    return out;
}

// Appends to `lines` without clearing it, and adds nothing when it returns false.
bool DumpField(const CVorView& view, const std::string& field, std::vector<std::string>& lines) {
    const std::size_t bracket = field.find('[');
    // Without a bracket `bracket` is npos and the whole text is the name; m_figures[3][7] gives
    // m_figures.
    const std::string name = field.substr(0, bracket);
    for (const auto& [fieldName, print] : Fields()) {
        if (fieldName != name)
            continue;
        Lines all;
        print(view, all);
        // A whole field counts as found even when it is an empty array and prints no lines.
        if (bracket == std::string::npos) {
            lines.insert(lines.end(), all.begin(), all.end());
            return true;
        }
        // An element or a row of an array: the lines that start with it.
        bool any = false;
        for (const std::string& line : all) {
            // The character after the prefix must end an index: m_figures[3] takes its row's lines
            // by the '[', m_figures[3][7] its one line by the space. Without this test the
            // unfinished m_figures[1 would match both m_figures[1] and m_figures[10].
            if (line.compare(0, field.size(), field) == 0 && line.size() > field.size() &&
                (line[field.size()] == ' ' || line[field.size()] == '[')) {
                lines.push_back(line);
                any = true;
            }
        }
        // False for an index out of range and for an index on a scalar.
        return any;
    }
    return false;
}
