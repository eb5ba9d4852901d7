/*
 * Runs shell commands and converts the pictures passed to and from them. WriteTestPpm can make an
 * input, FilledCommand puts the paths into a command template and RunCommand executes it; ParsePnm
 * then turns the bytes of a PNM result into top-down RGB, which ViewLayout reorders for comparison
 * with the view. No state is kept between calls, and both RunCommand and ParsePnm report failure
 * by returning false.
 */
#include "support/other_programs.h"

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "support/temp_folder.h"

bool RunCommand(const std::string& command, std::string* errors) {
    std::string full = command;
    std::string errorPath;
    if (errors != nullptr) {
        errorPath = ProcessTempPath("command_errors.txt");
        // The parentheses make the redirection cover the whole command, so "a | b" or "a; b" has
        // the errors of both parts collected, not just those of the last.
        full = "(" + command + ") 2>" + ShellQuote(errorPath);
    }
    const int status = std::system(full.c_str());
    if (errors != nullptr) {
        *errors = FileExists(errorPath) ? ReadFile(errorPath) : std::string();
        std::remove(errorPath.c_str());
    }
    // A shell that could not be started (-1) and a command ended by a signal both count as
    // failure, like a non-zero exit status.
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// The next header number of a PNM file, past blanks and comments; -1 when
// there is none.
long NextNumber(const std::vector<std::uint8_t>& f, std::size_t& at) {
    while (at < f.size()) {
        if (f[at] == '#') {
            while (at < f.size() && f[at] != '\n')
                ++at;
        } else if (std::isspace(f[at])) {
            ++at;
        } else {
            break;
        }
    }
    if (at >= f.size() || !std::isdigit(f[at]))
        return -1;
    long v = 0;
    // Stops once the value reaches a million, so at most seven digits are taken and `v` cannot
    // overflow.
    while (at < f.size() && std::isdigit(f[at]) && v < 1000000)
        v = v * 10 + (f[at++] - '0');
    return v;
}

}  // namespace

bool ParsePnm(const std::vector<std::uint8_t>& file, RgbPicture& picture) {
    if (file.size() < 2 || file[0] != 'P' || (file[1] != '5' && file[1] != '6'))
        return false;
    const bool grey = file[1] == '5';
    std::size_t at = 2;
    const long w = NextNumber(file, at);
    const long h = NextNumber(file, at);
    const long maxValue = NextNumber(file, at);
    if (w <= 0 || h <= 0 || maxValue != 255 || at >= file.size())
        return false;
    ++at;  // the one blank after the maximum
    const std::size_t samples = static_cast<std::size_t>(w) * h * (grey ? 1 : 3);
    // The size must match exactly, so truncated files and trailing bytes are both refused, and
    // `picture` is untouched until this check has passed.
    if (file.size() - at != samples)
        return false;
    picture.width = static_cast<int>(w);
    picture.height = static_cast<int>(h);
    picture.rgb.clear();
    picture.rgb.reserve(static_cast<std::size_t>(w) * h * 3);
    for (std::size_t i = 0; i < samples; ++i) {
        picture.rgb.push_back(file[at + i]);
        if (grey) {
            picture.rgb.push_back(file[at + i]);
            picture.rgb.push_back(file[at + i]);
        }
    }
    return true;
}

// Rows are packed at width x 3 bytes with no padding to a multiple of four.
std::vector<std::uint8_t> ViewLayout(const RgbPicture& picture) {
    std::vector<std::uint8_t> out;
    out.reserve(picture.rgb.size());
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
    for (int y = picture.height - 1; y >= 0; --y) {
        const std::uint8_t* row = picture.rgb.data() + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < picture.width; ++x) {
            out.push_back(row[3 * x + 2]);
            out.push_back(row[3 * x + 1]);
            out.push_back(row[3 * x]);
        }
    }
    return out;
}

void WriteTestPpm(const std::string& path, int w, int h) {
    const std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Red alone separates neighbours: it changes by 37 (mod 256) along a row and by 11
            // down a column. Pixel (1, 0) is 37, 8, 90 and pixel (0, 1) is 11, 74, 90.
            bytes.push_back(static_cast<std::uint8_t>((x * 37 + y * 11) & 255));
            bytes.push_back(static_cast<std::uint8_t>((x * 5 + y * 71 + (x ^ y) * 3) & 255));
            bytes.push_back(static_cast<std::uint8_t>((x * y * 3 + 90) & 255));
        }
    }
    WriteBytes(path, bytes);
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // A single-quoted string cannot contain a quote, so it is closed, an escaped quote added
        // and a new one opened: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string FilledCommand(std::string command, const std::string& in, const std::string& out) {
    for (const auto& [key, path] : {std::pair<std::string, std::string>{"{in}", in},
                                    std::pair<std::string, std::string>{"{out}", out}}) {
        const std::string quoted = ShellQuote(path);
        // The search resumes behind the inserted path, so a path that itself contains the key is
        // not filled again and the loop ends.
        for (std::size_t at = command.find(key); at != std::string::npos;
             at = command.find(key, at + quoted.size())) {
            command.replace(at, key.size(), quoted);
        }
    }
    return command;
}
