/*
 * Prints a view's state through one table that pairs a field name with a function appending that
 * field's lines. MakeFields fills the table with the analysis fields first and the picture source
 * after them. DumpState runs the printers in table order, while DumpField finds one by name and
 * filters what it printed. Print unrolls arrays until a Str overload can format the value, and
 * picture data is reduced to its size and a hash.
 */
#include "replay/state_dump.h"

#include <array>
#include <functional>
#include <utility>

#include "base/c_locale.h"
#include "replay/text_quote.h"
#include "view/analysis_fields.h"
#include "view/display_text.h"
#include "view/view.h"

namespace {

std::string Str(int v) {
    return FormatCLocale("%d", v);
}
// Seventeen significant digits keep different finite doubles apart in the text; the price is that
// 0.1 prints as 0.10000000000000001.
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

// The state's one unsigned field is its background colour.
std::string Str(ColorRef c) {
    return FormatCLocale("0x%02X%02X%02X", RedOf(c), GreenOf(c), BlueOf(c));
}

using Lines = std::vector<std::string>;
using Printer = std::function<void(const CVorView&, Lines&)>;

// The lines of field `name` holding `value`: an array one element a line,
// `name[i]`, rows of rows as `name[i][j]`.
template <class T>
void Print(Lines& out, const std::string& name, const T& value) {
    out.push_back(name + " = " + Str(value));
}
// Each call peels off one array level and extends the name: m_figures becomes m_figures[3], then
// m_figures[3][7], where the plain overload prints the point.
template <class T, std::size_t N>
void Print(Lines& out, const std::string& name, const std::array<T, N>& values) {
    for (std::size_t i = 0; i < N; ++i)
        Print(out, name + "[" + std::to_string(i) + "]", values[i]);
}

// The printer keeps the `name` pointer, not a copy, so it must outlive the table, as a literal
// does. Owner is deduced so that members of a base of CVorView fit too.
template <class Owner, class T>
std::pair<std::string, Printer> Field(const char* name, T Owner::*member) {
    return {name, [name, member](const CVorView& v, Lines& o) { Print(o, name, v.*member); }};
}

std::vector<std::pair<std::string, Printer>> MakeFields() {
    std::vector<std::pair<std::string, Printer>> fields;
    // Every field of the analysis, in declaration order.
    VisitAnalysisFields(
        [&fields](const char* name, auto member, auto...) { fields.push_back(Field(name, member)); });
    fields.insert(fields.end(), {
        // The picture source.
        {"m_sourceKind",
         [](const CVorView& v, Lines& o) {
             Print(o, "m_sourceKind", static_cast<int>(v.m_sourceKind));
         }},
        Field("m_videoFrame", &CVorView::m_videoFrame),
        Field("m_imagePath", &CVorView::m_imagePath),
        Field("m_imageWidth", &CVorView::m_imageWidth),
        Field("m_imageHeight", &CVorView::m_imageHeight),
        {"m_pixels",
         [](const CVorView& v, Lines& o) {
             if (!v.m_pixels) {
                 o.push_back("m_pixels = null");
                 return;
             }
             // Three bytes a pixel without row padding, so 640 x 480 gives 921600. Widening before
             // the multiplication avoids int overflow; a size that is not positive hashes nothing
             // and prints the start value.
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
             // The last drawn picture counts only while it belongs to the current film frame;
             // after a frame change it is null until that frame is painted.
             if (v.m_sourceKind != SourceKind::Film || p == nullptr || p->frame != v.m_videoFrame ||
                 p->width <= 0 || p->height <= 0) {
                 o.push_back("m_filmFrame = null");
                 return;
             }
             const std::size_t rowBytes = static_cast<std::size_t>(p->width) * 3;
             // The hash is carried from row to row, stepping by stride but reading only rowBytes:
             // at width 5 and stride 16, bytes 0-14 and 16-30 count and byte 15 does not.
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
                 // One quoted string a figure, so DumpField can select m_followDoubt[2] but not a
                 // single landmark in it.
                 o.push_back("m_followDoubt[" + std::to_string(a) + "] = " + Str(marks));
             }
         }},
    });
    return fields;
}

const std::vector<std::pair<std::string, Printer>>& Fields() {
    // Built at the first call and kept, so the returned reference stays valid for later dumps.
    static const std::vector<std::pair<std::string, Printer>> fields = MakeFields();
    return fields;
}

}  // namespace

unsigned long long Fnv1a64(const unsigned char* bytes, std::size_t count,
                           unsigned long long start) {
    unsigned long long h = start;
    for (std::size_t i = 0; i < count; ++i) {
        h ^= bytes[i];
        // Unsigned overflow wraps modulo 2^64, which the hash relies on; the xor must come before
        // the multiplication.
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

bool DumpField(const CVorView& view, const std::string& field, std::vector<std::string>& lines) {
    const std::size_t bracket = field.find('[');
    // Without a bracket `find` returns npos, and `substr` then keeps the whole name.
    const std::string name = field.substr(0, bracket);
    for (const auto& [fieldName, print] : Fields()) {
        if (fieldName != name)
            continue;
        Lines all;
        print(view, all);
        if (bracket == std::string::npos) {
            lines.insert(lines.end(), all.begin(), all.end());
            return true;
        }
        // An element or a row of an array: the lines that start with it.
        bool any = false;
        for (const std::string& line : all) {
            // The character after the match must end the index or open the next one:
            // "m_figures[3]" takes "m_figures[3][7] = ...", but an unclosed "m_figures[1" matches
            // neither element 1 nor 12.
            if (line.compare(0, field.size(), field) == 0 && line.size() > field.size() &&
                (line[field.size()] == ' ' || line[field.size()] == '[')) {
                lines.push_back(line);
                any = true;
            }
        }
        // An index out of range, or one on a field that is no array, matches no line and fails
        // like an unknown name.
        return any;
    }
    return false;
}
