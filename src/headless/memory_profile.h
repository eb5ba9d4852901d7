// A profile held in memory: values as text by section and key, ints read as
// their leading number, as the INI file of the window reads them. The
// scripted platform keeps one; tests of the dialogs use one directly.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "base/profile_store.h"

class MemoryProfile : public ProfileStore {
public:
    std::map<std::pair<std::string, std::string>, std::string> values;
    int writes = 0;

    int GetProfileInt(const std::string& section, const std::string& key,
                      int defaultValue) override {
        const auto it = values.find({section, key});
        return it == values.end() ? defaultValue : std::atoi(it->second.c_str());
    }
    void WriteProfileInt(const std::string& section, const std::string& key, int value) override {
        WriteProfileString(section, key, std::to_string(value));
    }
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) override {
        const auto it = values.find({section, key});
        return it == values.end() ? defaultValue : it->second;
    }
    void WriteProfileString(const std::string& section, const std::string& key,
                            const std::string& value) override {
        values[{section, key}] = value;
        ++writes;
    }
};
