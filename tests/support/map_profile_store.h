// A ProfileStore held in memory, for tests: keys are "section/key"; reads and
// writes of ints are counted.
#pragma once

#include <map>
#include <string>

#include "base/profile_store.h"

// Ints and strings live in separate maps, so one section and key can hold both. Reading a missing
// key returns the caller's default and stores nothing.
class MapProfileStore : public ProfileStore {
public:
    int GetProfileInt(const std::string& section, const std::string& key,
                      int defaultValue) override {
        // Counted before the lookup, so a read that falls back on the default counts too.
        ++reads;
        auto it = ints.find(section + "/" + key);
        return it == ints.end() ? defaultValue : it->second;
    }
    void WriteProfileInt(const std::string& section, const std::string& key, int value) override {
        // Counts calls, not changes: writing the same value twice adds 2.
        ++writes;
        ints[section + "/" + key] = value;
    }
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) override {
        auto it = strings.find(section + "/" + key);
        return it == strings.end() ? defaultValue : it->second;
    }
    void WriteProfileString(const std::string& section, const std::string& key,
                            const std::string& value) override {
        strings[section + "/" + key] = value;
    }

    // Public, so a test can preset values or inspect them without moving the counters.
    std::map<std::string, int> ints;
    std::map<std::string, std::string> strings;
    int reads = 0;
    int writes = 0;
};
