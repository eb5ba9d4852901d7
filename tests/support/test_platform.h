// The scripted platform as the tests use it: strict, each of its faults (an
// unexpected message, an unanswered dialog, an answer left over or naming no
// control) a failure of the test that made it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "headless/scripted_platform.h"
#include "view/dialogs.h"

class TestPlatform : public ScriptedPlatform {
public:
    TestPlatform() {
        onFault = [](const std::string& what) { ADD_FAILURE() << what; };
    }
};

// The next scale dialog ends with Ok, its value typed as `value`.
inline void QueueScaleAnswer(ScriptedPlatform& platform, std::string value) {
    platform.QueueAnswer<CScaleDlg>(
        [value = std::move(value)](CScaleDlg& d) { d.m_valueText = value; });
}
