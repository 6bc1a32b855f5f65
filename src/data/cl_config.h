// The user's profile from the table "config": name=value pairs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Splits a text by the comma-text rules of the platform's string list: entries are
// separated by "," and by runs of blanks; an entry that starts with a double quote
// runs to its closing quote, and a doubled quote inside stands for one.
std::vector<std::string> SplitCommaText(const std::string& text);

// An optionally signed decimal integer that fits in 32 bits.
bool TryStrToInt32(const std::string& text, int32_t& value);

class TDMS;

// The maximum heart rate of a profile: by weight where one is given, else by age.
int32_t ComputeHRMax(int32_t weight, int32_t gender, int32_t age);

class TConfig {
public:
    explicit TConfig(TDMS& dm);  // Create; reads the database that dm names

    std::string TableName;
    std::vector<std::string> Pairs;

    void FillData();
    int32_t GetGender();
    int32_t GetAge();
    int32_t GetWeight();
    std::string GetCaptionText();
    // The profile's maximum heart rate, which bounds the zones unless the user
    // sets another.
    int32_t GetHRMax();

    // The value of the first entry whose name matches without regard to case; "" when none.
    std::string Value(const std::string& name) const;

private:
    void ensureLoaded();
    TDMS& dm_;
};
