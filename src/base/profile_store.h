// The persistent key-value store behind the application profile (an INI file
// in the app, a map in tests). Sections and keys are plain strings.
#pragma once

#include <string>

class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    virtual int GetProfileInt(const std::string& section, const std::string& key,
                              int defaultValue) = 0;
    virtual void WriteProfileInt(const std::string& section, const std::string& key, int value) = 0;
    virtual std::string GetProfileString(const std::string& section, const std::string& key,
                                         const std::string& defaultValue) = 0;
    virtual void WriteProfileString(const std::string& section, const std::string& key,
                                    const std::string& value) = 0;
};

inline constexpr const char* kProfileSection = "Window size";
inline constexpr const char* kProfileKeyCg = "CG";
