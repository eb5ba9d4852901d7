// The scripted platform as the tests use it: strict, each of its faults (an
// unexpected message, an unanswered dialog, an answer left over or naming no
// control) a failure of the test that made it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "headless/scripted_platform.h"

class TestPlatform : public ScriptedPlatform {
public:
    TestPlatform() {
        onFault = [](const std::string& what) { ADD_FAILURE() << what; };
    }
};
