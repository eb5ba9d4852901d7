// Opens a film as "Abrir Video" does and checks how its pictures were
// numbered, for the tests of the film reader (the image layer, which their
// users link themselves).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "image/film_reader.h"

// `reader` opens the film at `path` (any container) and prepares its first
// stream; the film must have been numbered from its container's index when
// `fromIndex`, and scanned otherwise.
inline ::testing::AssertionResult OpenFirstStreamNumbered(FilmReader& reader,
                                                          const std::string& path,
                                                          bool fromIndex) {
    if (!reader.Open(path, FilmContainers::Any))
        return ::testing::AssertionFailure() << path << " does not open";
    if (!reader.PrepareFirstStream())
        return ::testing::AssertionFailure() << path << ": no stream prepared";
    if (reader.NumberedFromIndex() != fromIndex) {
        return ::testing::AssertionFailure()
               << path << (fromIndex ? " is scanned, not numbered from its index"
                                     : " is numbered from its index, not scanned");
    }
    return ::testing::AssertionSuccess();
}
