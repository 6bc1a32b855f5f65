/*
 * Reads name=value pairs from a config table and derives age, weight, maximum heart rate and a
 * caption from them. FillData joins the rows into one text and splits it again by the comma-text
 * rules into Pairs; Value searches that list, and the numeric getters parse what it returns or
 * fall back to a default. GetHRMax rereads the table on each call, while the other getters load it
 * only when Pairs is empty, so they see a later change in the table only after another FillData.
 */
#include "data/cl_config.h"

#include <charconv>

#include "base/Conversions.h"
#include "data/Database.h"

std::vector<std::string> SplitCommaText(const std::string& text) {
    std::vector<std::string> out;
    const size_t n = text.size();
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    size_t i = 0;
    bool notFirst = false;
    while (i < n) {
        // The comma is consumed at the start of the next turn, not after its entry. So "a," gives
        // "a" and an empty entry, and a leading comma gives an empty entry without moving i, after
        // which the next turn steps over it.
        if (notFirst && i < n && text[i] == ',') ++i;
        while (i < n && blank(text[i])) ++i;
        if (i < n) {
            if (text[i] == '"') {
                std::string entry;
                size_t j = i + 1;
                while (j < n) {
                    if (text[j] == '"') {
                        if (j + 1 < n && text[j + 1] == '"') {
                            entry += '"';
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    entry += text[j++];
                }
                out.push_back(std::move(entry));
                // With no closing quote j is n here, so i becomes n + 1, which the i < n tests
                // still take as the end.
                i = j + 1;
            } else {
                size_t j = i;
                while (j < n && !blank(text[j]) && text[j] != ',') ++j;
                out.push_back(text.substr(i, j - i));
                i = j;
            }
        } else if (notFirst) {
            out.emplace_back();
        }
        while (i < n && blank(text[i])) ++i;
        notFirst = true;
    }
    return out;
}

bool TryStrToInt32(const std::string& text, int32_t& value) {
    const char* first = text.data();
    const char* const last = first + text.size();
    // A plus sign is allowed before the digits; from_chars knows only the minus.
    if (first != last && *first == '+' && ++first != last && *first == '-') return false;
    int32_t v = 0;
    const auto [end, error] = std::from_chars(first, last, v);
    // Empty text, trailing characters and numbers beyond 32 bits fail here, before value is
    // written, so the caller's variable keeps what it held.
    if (error != std::errc() || end != last) return false;
    value = v;
    return true;
}

TConfig::TConfig(TDMS& dm) : TableName("config"), dm_(dm) {}

void TConfig::FillData() {
    Pairs.clear();
    TDMS& dm = dm_;
    dm.SQLQ1.SQL = "SELECT confName, confVal FROM " + TableName;
    dm.OpenSQL1();
    TSQLQuery& q = dm.SQLQ1;
    std::string text;
    if (!q.Eof()) {
        const int name = q.FieldIndex("confName");
        const int val = q.FieldIndex("confVal");
        while (!q.Eof()) {
            if (!text.empty()) text += ", ";
            text += q.AsString(name) + "=" + q.AsString(val);
            q.Next();
        }
    }
    Pairs = SplitCommaText(text);
    dm.CloseSQL1();
}

void TConfig::ensureLoaded() {
    // Empty Pairs count as not loaded, so a table without rows is queried again on each call.
    if (Pairs.empty()) FillData();
}

std::string TConfig::Value(const std::string& name) const {
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    const std::string key = lower(name);
    for (const std::string& entry : Pairs) {
        const size_t eq = entry.find('=');
        if (eq == std::string::npos) continue;
        // The cut is at the first '=', so a value may itself contain one.
        if (lower(entry.substr(0, eq)) == key) return entry.substr(eq + 1);
    }
    return std::string();
}

int32_t TConfig::GetGender() {
    ensureLoaded();
    int32_t v = 0;
    return TryStrToInt32(Value("gender"), v) ? v : 0;
}

int32_t TConfig::GetAge() {
    ensureLoaded();
    const int32_t year = dm_.Dates.Year();
    int32_t born = year;
    // A missing or unreadable year of birth gives age 0.
    if (!TryStrToInt32(Value("yearOfBirth"), born)) born = year;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(year) - born));
}

int32_t TConfig::GetWeight() {
    ensureLoaded();
    int32_t v = 0;
    return TryStrToInt32(Value("weight"), v) ? v : 0;
}

int32_t ComputeHRMax(int32_t weight, int32_t gender, int32_t age) {
    // Integer arithmetic: a floating product a hair below a whole number must not lose 1.
    const int64_t a = age, w = weight;
    // Scaled terms leave one truncating division at the end: weight 80, age 40 and gender 0 give
    // (21000 - 2000 - 880) / 100 = 181; without a weight the result is 226 - 40 = 186.
    int64_t h;
    if (weight > 0)
        h = ((gender == 1 ? 21400 : 21000) - 50 * a - 11 * w) / 100;
    else
        h = gender == 1 ? (2230 - 9 * a) / 10 : 226 - a;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(h)));
}

int32_t TConfig::GetHRMax() {
    FillData();
    return ComputeHRMax(GetWeight(), GetGender(), GetAge());
}

std::string TConfig::GetCaptionText() {
    ensureLoaded();
    const std::string gender = GetGender() == 0 ? "Männlich" : "Weiblich";
    return gender + " (" + std::to_string(GetAge()) + "), Größe: " + Value("height") + Value("heightUnit") +
           ", Gewicht: " + Value("weight") + Value("weightUnit");
}
