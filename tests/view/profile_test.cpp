// The profile's segment-table sex: read when the view is built, written back
// when it is destroyed.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "support/view_fixture.h"

namespace {

// Section and key together index the fake profile's map, so seeding and checking use the same
// entry.
const std::pair<std::string, std::string> kCgKey{kProfileSection, kProfileKeyCg};

struct ProfileCase {
    const char* name;
    const char* stored;  // null: no value in the profile
    int expectedSex;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ProfileCase's namespace;
// otherwise failures would dump the struct's raw bytes.
void PrintTo(const ProfileCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileSexTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileSexTest, ReadAtConstructionWrittenAtDestruction) {
    const ProfileCase& c = GetParam();
    TestPlatform platform;
    // With no entry stored, the constructor meets a truly missing key, not an empty value.
    if (c.stored != nullptr)
        platform.profile.values[kCgKey] = c.stored;
    auto view = std::make_unique<CVorView>(platform);
    EXPECT_EQ(view->m_cgSex, c.expectedSex);
    // Flipping makes the final check prove a write: "7" reads as 0, is switched to 1 and must end
    // as "1".
    view->m_cgSex = 1 - c.expectedSex;  // the user switches the sex
    // The destructor does the writing, so the view must go before the profile is checked.
    view.reset();
    ASSERT_EQ(platform.profile.values.count(kCgKey), 1u);
    EXPECT_EQ(platform.profile.values[kCgKey], std::to_string(1 - c.expectedSex));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileSexTest,
                         ::testing::Values(ProfileCase{"missing", nullptr, 0},
                                           ProfileCase{"female", "0", 0},
                                           ProfileCase{"male", "1", 1},
                                           ProfileCase{"damagedHigh", "7", 0},
                                           ProfileCase{"damagedNegative", "-1", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileSex, SurvivesARestart) {
    TestPlatform platform;
    {
        // This scope ends the first view, and so saves its sex, before the second one reads the
        // profile.
        CVorView first(platform);
        first.m_cgSex = 1;
    }
    CVorView second(platform);
    EXPECT_EQ(second.m_cgSex, 1);
}

}  // namespace
