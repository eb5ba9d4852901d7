/*
 * Collects FFmpeg's warnings and errors and the module's own notes in one bounded queue, under one
 * mutex. Once installed, the callback gathers FFmpeg's pieces in a buffer and queues each line at
 * its newline; notes are queued directly. Readers get copies of the queue.
 */
#include "image/film_log.h"

#include <cstdarg>
#include <deque>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace {

struct FilmLog {
    std::mutex mutex;
    std::deque<std::string> lines;
    std::string partial;  // FFmpeg sends some lines in pieces
    int printPrefix = 1;  // the next piece starts a line: it gets the context's name
};

// The one log of the process, as FFmpeg's own log is.
FilmLog g_filmLog;
std::once_flag g_installed;

FilmLog& Log() {
    return g_filmLog;
}

// The caller holds the log's mutex. With 64 lines kept, a 65th pushes out the oldest.
void Append(FilmLog& log, const std::string& line) {
    log.lines.push_back(line);
    while (log.lines.size() > kFilmLogLines)
        log.lines.pop_front();
}

void FfmpegCallback(void* avcl, int level, const char* format, va_list args) {
    // FFmpeg's levels rise as severity falls, so this drops info and debug before taking the lock.
    if (level > AV_LOG_WARNING)
        return;
    char text[1024];
    FilmLog& log = Log();
    std::lock_guard<std::mutex> lock(log.mutex);
    va_list copy;
    va_copy(copy, args);
    av_log_format_line2(avcl, level, format, copy, text, sizeof text, &log.printPrefix);
    va_end(copy);
    log.partial += text;
    std::size_t end = 0;
    while ((end = log.partial.find('\n')) != std::string::npos) {
        Append(log, log.partial.substr(0, end));
        log.partial.erase(0, end + 1);
    }
    // Text without a newline is queued once past 1024 bytes, so the buffer cannot grow without
    // bound.
    if (log.partial.size() > sizeof text) {
        Append(log, log.partial);
        log.partial.clear();
    }
}

}  // namespace

void InstallFilmLog() {
    std::call_once(g_installed, [] { av_log_set_callback(&FfmpegCallback); });
}

void FilmLogNote(const std::string& text) {
    FilmLog& log = Log();
    std::lock_guard<std::mutex> lock(log.mutex);
    Append(log, text);
}

std::vector<std::string> FilmLogLines() {
    FilmLog& log = Log();
    std::lock_guard<std::mutex> lock(log.mutex);
    return {log.lines.begin(), log.lines.end()};
}

std::vector<std::string> TakeFilmLog() {
    FilmLog& log = Log();
    std::lock_guard<std::mutex> lock(log.mutex);
    std::vector<std::string> lines(log.lines.begin(), log.lines.end());
    // An unfinished line stays in `partial` and is queued later.
    log.lines.clear();
    return lines;
}
