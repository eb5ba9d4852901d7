// The `dump` lines: every AnalysisState field in declaration order, then the
// picture-source fields. Arrays one element a line (m_figures[3][7] = (120, 455)),
// doubles %.17g, points (x, y), rectangles (l, t, r, b), colours 0xRRGGBB,
// strings quoted.
#pragma once

#include <string>
#include <vector>

class CVorView;

std::vector<std::string> DumpState(const CVorView& view);
// One field by name ("m_figureCg"), or one element of an array field
// ("m_figures[3]", "m_figures[3][7]"). False when there is no such field.
bool DumpField(const CVorView& view, const std::string& field, std::vector<std::string>& lines);

// 64-bit FNV-1a of a byte block; `start` carries on a hash of the blocks
// before it.
inline constexpr unsigned long long kFnv1a64Start = 0xcbf29ce484222325ULL;
unsigned long long Fnv1a64(const unsigned char* bytes, std::size_t count,
                           unsigned long long start = kFnv1a64Start);
