// The replay runner: plays a script (one action a line) against a CVorView
// on the scripted platform and writes what the user saw, one line each. After
// every action the pending invalidation is painted, so completions at paint
// show in that action's output. The view is built at the first action that
// needs it, and its first paint (the window appearing) comes first.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "headless/scripted_platform.h"

class CVorView;

class ReplayRunner {
public:
    explicit ReplayRunner(std::ostream& out);
    ~ReplayRunner();

    // Plays the whole script. Returns 0 when it ran to its end (or to `end`),
    // 2 when a line cannot be read (or is longer than kMaxLineBytes); `error`
    // then names the line.
    int Run(std::istream& script, std::string& error);
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;

    ScriptedPlatform& platform() { return m_platform; }
    // Called with the view just before it is destroyed at the end of the
    // script (or at `end`), after its last paint; for tests.
    std::function<void(CVorView&)> beforeEnd;

private:
    // One line; false with `error` set when it cannot be read. Sets `stop`
    // at `end`.
    bool Play(const std::string& line, std::string& error, bool& stop);
    CVorView& View();
    void EndView();
    // Paints what is pending; false on a repaint loop.
    bool PaintPending();

    std::ostream& m_out;
    ScriptedPlatform m_platform;
    std::unique_ptr<CVorView> m_view;
    bool m_todaySet = false;
    bool m_repaintLoop = false;  // at the first paint, reported with its line
};
