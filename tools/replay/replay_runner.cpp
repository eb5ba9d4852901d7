/*
 * Plays a text script against a view on a scripted platform and writes what is shown, printed or
 * dumped to an output stream. Run reads the script line by line and hands each line to Play, which
 * splits it into tokens, checks the arguments and calls the matching handler of the view. The view
 * is made on first use by View(), so the screen size, date and profile have to be set before the
 * first action that needs it. After such an action the waiting paints are run, and a paint that
 * does not settle fails the line. The first failing line stops the run with an error naming its
 * number.
 */
#include "replay/replay_runner.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <istream>
#include <streambuf>
#include <istream>
#include <ostream>
#include <utility>
#include <vector>

#include "headless/recording_canvas.h"
#include "replay/answer_parser.h"
#include "replay/script_tokens.h"
#include "replay/shown_lines.h"
#include "replay/state_dump.h"
#include "replay/text_quote.h"
#include "view/printing.h"
#include "view/view.h"

namespace {

// Accepts base 10 only, with the leading spaces and sign that strtol allows; `out` is left
// untouched on failure.
bool ParseInt(const std::string& text, int& out) {
    if (text.empty())
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // `*end` rejects trailing text such as "12x" and also text with no digits, where `end` stays
    // at the start. The INT range test matters where long is wider than int.
    if (errno != 0 || end == nullptr || *end != '\0' || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

// Takes exactly ten characters with dashes at positions 4 and 7, so 2024-3-05 is refused; `out` is
// written only once the whole date has passed.
bool ParseDate(const std::string& text, std::tm& out) {
    int y = 0, m = 0, d = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    if (!ParseInt(text.substr(0, 4), y) || !ParseInt(text.substr(5, 2), m) ||
        !ParseInt(text.substr(8, 2), d)) {
        return false;
    }
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = 12;
    // timegm normalises the struct it is given, so it works on a copy: 2001-02-30 comes back as 2
    // March, and the changed day and month give the bad date away.
    std::tm check = t;
    const time_t stamp = timegm(&check);  // fills the weekday and day of the year
    if (stamp == static_cast<time_t>(-1) || check.tm_mday != d || check.tm_mon != m - 1) {
        return false;  // 2001-02-30 and the like
    }
    t.tm_wday = check.tm_wday;
    t.tm_yday = check.tm_yday;
    // Leaves it to the C library to work out whether daylight saving applies, should this time be
    // converted as local time.
    t.tm_isdst = -1;
    out = t;
    return true;
}

// What a window can deliver: client coordinates and desktop sizes fit a
// signed 16-bit word, as the window system's mouse messages carry them; a
// printable width beyond ten metres is no printer.
constexpr int kMaxCoordinate = 32767;
constexpr int kMinCoordinate = -32768;
constexpr int kMaxScreenSize = 32767;
constexpr int kMaxPrintWidthMm = 10000;
// One wheel message carries at most this many notches (a 16-bit delta of 120
// a notch).
constexpr int kMaxWheelNotches = 273;

// Returns false in every case, so a caller can set the message and leave in one `return
// Fail(...)`.
bool Fail(std::string& error, const std::string& text) {
    error = text;
    return false;
}

}  // namespace

ReplayRunner::ReplayRunner(std::ostream& out) : m_out(out) {
    // Answers are checked when their line is read; an unanswered dialog is
    // cancelled and every message is written out, as the format says.
    m_platform.strict = false;
    // Written as each event happens, so these lines fall among the dump and print output in the
    // order of play. The callback holds `this`, so the runner must not move while the platform can
    // call it.
    m_platform.onShown = [this](const ShownEvent& event) { m_out << ShownLine(event) << '\n'; };
}

ReplayRunner::~ReplayRunner() = default;

// Makes the view on the first call and returns the same one until EndView. The clock and client
// area are settled before the constructor runs, because the view is handed the platform at that
// point.
CVorView& ReplayRunner::View() {
    if (!m_view) {
        if (!m_todaySet) {
            const time_t now = std::time(nullptr);
            localtime_r(&now, &m_platform.now);
        }
        m_platform.client = Rect{0, 0, m_platform.desktop.Width(), m_platform.desktop.Height()};
        m_view = std::make_unique<CVorView>(m_platform);
        // The window appears: its first paint.
        m_platform.InvalidateAll(true);
        // This function returns a reference and cannot report a failure, so a first paint that
        // does not settle is remembered here and reported by Play at the end of the line.
        m_repaintLoop = !PaintPending();
    }
    return *m_view;
}

bool ReplayRunner::PaintPending() {
    if (!m_view)
        return true;
    // Every paint draws the view into a fresh canvas that is then thrown away; the paint is run
    // for its effect on the view and platform, not for its output.
    return m_platform.repaint.PaintPending([this](const RepaintArea&) {
        RecordingCanvas canvas;
        m_view->OnDraw(canvas);
    });
}

// The hook runs while the view still exists. Resetting the pointer makes a second call do nothing,
// which matters because both the `end` action and the close of Run come here.
void ReplayRunner::EndView() {
    if (m_view && beforeEnd)
        beforeEnd(*m_view);
    m_view.reset();
}

namespace {

// A line, as std::getline reads it, of at most kMaxLineBytes; false at the
// end of the script, and for a longer line with `tooLong` set (a script
// read from a file with no line break, such as a device, never ends a line).
bool ReadLine(std::istream& script, std::string& line, bool& tooLong) {
    line.clear();
    std::streambuf* in = script.rdbuf();
    for (;;) {
        const int c = in->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // A last line without a line break is still returned; the next call then finds no
            // bytes and returns false.
            script.setstate(std::ios::eofbit);
            return !line.empty();
        }
        if (c == '\n')
            return true;
        // Tested after the line break check, so a line of exactly kMaxLineBytes passes and one
        // byte more fails.
        if (line.size() == ReplayRunner::kMaxLineBytes) {
            tooLong = true;
            return false;
        }
        line.push_back(static_cast<char>(c));
    }
}

}  // namespace

// Returns 0 when the script ends or reaches `end`, and 2 on a failure, with `error` set. A failed
// run does not call EndView, so the `beforeEnd` hook is not run for it.
int ReplayRunner::Run(std::istream& script, std::string& error) {
    std::string line;
    int number = 0;
    bool stop = false;
    bool tooLong = false;
    // `stop` is tested first, so nothing after an `end` line is read.
    while (!stop && ReadLine(script, line, tooLong)) {
        ++number;
        std::string why;
        if (!Play(line, why, stop)) {
            error = "line " + std::to_string(number) + ": " + why;
            m_out.flush();
            return 2;
        }
    }
    if (tooLong) {
        // The overlong line was never counted, hence the plus one.
        error = "line " + std::to_string(number + 1) + ": longer than " +
                std::to_string(kMaxLineBytes) + " bytes";
        m_out.flush();
        return 2;
    }
    EndView();  // as at program exit
    m_out.flush();
    return 0;
}

// Blank lines succeed without doing anything. Arguments are checked before View() is called, so a
// malformed line does not bring the window up; an unknown dump field is the exception, as it is
// looked up in the view.
bool ReplayRunner::Play(const std::string& line, std::string& error, bool& stop) {
    std::vector<std::string> t;
    if (!TokenizeScriptLine(line, t, error))
        return false;
    if (t.empty())
        return true;
    const std::string& action = t[0];
    const std::size_t n = t.size();

    // `count` leaves out the action word itself. It must come before any use of `t[1]` and beyond;
    // the `||` chains below rely on that order to keep the indexes in range.
    auto needArgs = [&](std::size_t count, const char* usage) {
        if (n != count + 1)
            return Fail(error, std::string("usage: ") + usage);
        return true;
    };
    // `first` is the index of the x token, with y right after it; mdrag reads its second point
    // from 3.
    auto point = [&](Point& p, std::size_t first = 1) {
        if (!ParseInt(t[first], p.x) || !ParseInt(t[first + 1], p.y)) {
            return Fail(error, action + " needs two integer coordinates");
        }
        if (p.x < kMinCoordinate || p.x > kMaxCoordinate || p.y < kMinCoordinate ||
            p.y > kMaxCoordinate) {
            return Fail(error, action + " coordinates must lie within " +
                                   std::to_string(kMinCoordinate) + ".." +
                                   std::to_string(kMaxCoordinate));
        }
        return true;
    };
    auto beforeView = [&]() {
        if (m_view)
            return Fail(error, action + " is allowed only before the first action");
        return true;
    };

    if (action == "screen") {
        if (!needArgs(2, "screen W H") || !beforeView())
            return false;
        int w = 0, h = 0;
        if (!ParseInt(t[1], w) || !ParseInt(t[2], h) || w <= 0 || h <= 0) {
            return Fail(error, "screen needs two positive integers");
        }
        if (w > kMaxScreenSize || h > kMaxScreenSize) {
            return Fail(error, "screen sizes must be at most " + std::to_string(kMaxScreenSize));
        }
        m_platform.desktop = Rect{0, 0, w, h};
        return true;
    }
    if (action == "today") {
        if (!needArgs(1, "today YYYY-MM-DD") || !beforeView())
            return false;
        if (!ParseDate(t[1], m_platform.now))
            return Fail(error, "today needs a date YYYY-MM-DD");
        m_todaySet = true;
        return true;
    }
    if (action == "profile") {
        if (!needArgs(1, "profile KEY=VALUE") || !beforeView())
            return false;
        const std::size_t eq = t[1].find('=');
        if (eq == std::string::npos || eq == 0)
            return Fail(error, "profile needs KEY=VALUE");
        // Split at the first equals sign, so A=B=C stores B=C under A, and an empty value is
        // allowed.
        m_platform.profile.values[{kProfileSection, t[1].substr(0, eq)}] = t[1].substr(eq + 1);
        return true;
    }
    if (action == "answer") {
        if (n < 3)
            return Fail(error, "usage: answer DIALOG ok|cancel|no [MEMBER=VALUE ...]");
        DialogAnswer::Kind kind = DialogAnswer::Cancel;
        if (t[2] == "ok")
            kind = DialogAnswer::Ok;
        else if (t[2] == "cancel")
            kind = DialogAnswer::Cancel;
        else if (t[2] == "close")
            kind = DialogAnswer::Close;
        else if (t[2] == "no")
            kind = DialogAnswer::No;
        else
            return Fail(error, "answer needs ok, cancel, close or no, not " + t[2]);
        std::vector<std::pair<std::string, std::string>> values;
        for (std::size_t i = 3; i < n; ++i) {
            const std::size_t eq = t[i].find('=');
            if (eq == std::string::npos || eq == 0)
                return Fail(error, "expected MEMBER=VALUE: " + t[i]);
            values.emplace_back(t[i].substr(0, eq), t[i].substr(eq + 1));
        }
        DialogAnswer answer;
        // Checked before it is queued, so a wrong member is reported on its own line and not when
        // the dialog later opens.
        if (!ParseDialogAnswer(t[1], kind, values, answer, &error))
            return false;
        m_platform.QueueAnswer(t[1], std::move(answer));
        return true;
    }
    if (action == "cmd") {
        int id = 0;
        if (!needArgs(1, "cmd ID"))
            return false;
        if (!ParseInt(t[1], id))
            return Fail(error, "cmd needs an integer id");
        View().OnCommand(id);
    } else if (action == "key") {
        if (!needArgs(1, "key NAME"))
            return false;
        if (!IsKeyName(t[1]))
            return Fail(error, "no key " + QuoteText(t[1]));
        CVorView& view = View();
        // A known key without a command gives 0; the line still succeeds and still brings the
        // window up.
        const int id = AcceleratorCommand(t[1]);
        if (id != 0)
            view.OnCommand(id);
    } else if (action == "click") {
        Point p;
        if (!needArgs(2, "click X Y") || !point(p))
            return false;
        CVorView& view = View();
        // Press and release come at the same point with no paint between them.
        view.OnLButtonDown(0, p);
        view.OnLButtonUp(0, p);
    } else if (action == "rclick") {
        Point p;
        if (!needArgs(2, "rclick X Y") || !point(p))
            return false;
        View().OnRButtonDown(0, p);
    } else if (action == "move") {
        Point p;
        if (!needArgs(2, "move X Y") || !point(p))
            return false;
        View().OnMouseMove(0, p);
    } else if (action == "wheel") {
        Point p;
        int notches = 0;
        if (!needArgs(3, "wheel X Y N") || !point(p))
            return false;
        if (!ParseInt(t[3], notches) || notches < -kMaxWheelNotches || notches > kMaxWheelNotches) {
            return Fail(error, "wheel needs a number of notches within -" +
                                   std::to_string(kMaxWheelNotches) + ".." +
                                   std::to_string(kMaxWheelNotches));
        }
        View().OnMouseWheel(notches, p);
    } else if (action == "mdrag") {
        Point from, to;
        if (!needArgs(4, "mdrag X0 Y0 X1 Y1") || !point(from) || !point(to, 3))
            return false;
        // Passes on the distance alone: 10 20 to 4 50 pans by -6, 30.
        View().PanView(static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y);
    } else if (action == "frame") {
        int frame = 0;
        if (!needArgs(1, "frame N"))
            return false;
        if (!ParseInt(t[1], frame))
            return Fail(error, "frame needs an integer frame number");
        View().GoToFrame(frame);
    } else if (action == "resize") {
        int w = 0, h = 0;
        if (!needArgs(2, "resize W H"))
            return false;
        if (!ParseInt(t[1], w) || !ParseInt(t[2], h) || w <= 0 || h <= 0 || w > kMaxScreenSize ||
            h > kMaxScreenSize) {
            return Fail(error, "resize needs two sizes of 1.." + std::to_string(kMaxScreenSize));
        }
        // The view must exist before the client area is set, since View() sets it to the whole
        // desktop when it makes the view and would overwrite the new size.
        CVorView& view = View();
        m_platform.client = Rect{0, 0, w, h};
        view.OnSize();
    } else if (action == "print") {
        int mm = 203;
        if (n > 2)
            return Fail(error, "usage: print [MM]");
        if (n == 2 && (!ParseInt(t[1], mm) || mm <= 0 || mm > kMaxPrintWidthMm)) {
            return Fail(error, "print needs a width of 1.." + std::to_string(kMaxPrintWidthMm) +
                                   " millimetres");
        }
        CVorView& view = View();
        m_out << "page W " << view.PagePictureScale(mm) << '\n';
        // The first page comes from OnPrint and later ones from OnPrintPlots, each on its own
        // canvas. Only text operations are written out, with their position; other drawing is left
        // out.
        for (int number = 1; number <= view.PrintPageCount(); ++number) {
            RecordingCanvas page;
            if (number == 1) {
                view.OnPrint(page, mm);
            } else {
                m_out << "page " << number << '\n';
                view.OnPrintPlots(page, mm);
            }
            for (const CanvasOp& op : page.ops) {
                if (op.kind == CanvasOp::TextOut || op.kind == CanvasOp::DrawTextWordBreak) {
                    m_out << "page text " << op.points[0].x << ' ' << op.points[0].y << ' '
                          << QuoteText(op.text) << '\n';
                }
            }
        }
    } else if (action == "dump") {
        if (n > 2)
            return Fail(error, "usage: dump [FIELD]");
        CVorView& view = View();
        std::vector<std::string> lines;
        if (n == 1) {
            lines = DumpState(view);
        } else if (!DumpField(view, t[1], lines)) {
            return Fail(error, "no field " + t[1]);
        }
        for (const std::string& l : lines)
            m_out << l << '\n';
    } else if (action == "end") {
        if (n != 1)
            return Fail(error, "usage: end");
        // Returns before the paint check below, as the view is gone by then.
        stop = true;
        EndView();
        return true;
    } else {
        return Fail(error, "unknown action " + QuoteText(action));
    }
    // Taking the flag with exchange clears it, so an unsettled first paint fails only the line
    // that made the view, even if the paint just run has settled.
    if (!PaintPending() || std::exchange(m_repaintLoop, false))
        return Fail(error, "the paint kept asking for another paint");
    return true;
}
