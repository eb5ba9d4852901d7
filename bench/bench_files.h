// Inputs of the benchmarks, made once per run in a temporary folder.
#pragma once

#include <string>

// The folder, created on first use and removed at exit.
const std::string& BenchFolder();
