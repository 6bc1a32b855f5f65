// Helpers of the chart tests: record tables filled in memory, a companion database
// whose profile gives HRMax 190, and questions about the pixels of a picture.
#pragma once

#include <QColor>
#include <QImage>
#include <set>
#include <string>
#include <vector>

#include "FixtureDb.h"
#include "base/Conversions.h"
#include "data/Database.h"
#include "data/MemDataSet.h"
#include "data/cl_fbData.h"
#include "data/cl_gpstrack.h"

namespace charttest {

constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kSilver = 0xC0C0C0, kFuchsia = 0xFF00FF, kRed = 0xFF0000;
constexpr QRgb kAqua = 0x00FFFF, kBlue = 0x0000FF, kTeal = 0x008080, kGreen = 0x008000, kOlive = 0x808000;

inline void FillPuls(TMemDataSet& ds, const std::vector<int>& values) {
    TfbData::DefineFields(ds);
    const int puls = ds.FieldIndex("puls");
    for (int v : values) {
        ds.Append();
        ds.SetInteger(puls, v);
        ds.Post();
    }
    ds.First();
}

inline void FillAlti(TMemDataSet& ds, const std::vector<double>& values) {
    TGpsTrack::InitDataSet(ds);
    const int alt = ds.FieldIndex("altitude");
    for (double v : values) {
        ds.Append();
        ds.SetFloat(alt, v);
        ds.Post();
    }
    ds.First();
}

// Zones of HRMax 190 without reading a profile: bounds 95, 114, 133, 152, 171.
inline int32_t Zones190() { return 190; }

inline QRgb Rgb(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

// Rows of column x (or of any column in [x0, x1]) holding the colour.
inline std::set<int> RowsWith(const QImage& img, QRgb colour, int x0, int x1) {
    std::set<int> rows;
    for (int y = 0; y < img.height(); ++y)
        for (int x = x0; x <= x1; ++x)
            if (Rgb(img, x, y) == colour) {
                rows.insert(y);
                break;
            }
    return rows;
}

inline std::set<int> RowsNot(const QImage& img, QRgb colour, int x) {
    std::set<int> rows;
    for (int y = 0; y < img.height(); ++y)
        if (Rgb(img, x, y) != colour) rows.insert(y);
    return rows;
}

inline std::set<QRgb> Colours(const QImage& img) {
    std::set<QRgb> c;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) c.insert(Rgb(img, x, y));
    return c;
}

// A companion database whose profile gives HRMax 190 (no weight, gender 0, age 36
// in the year of dates()), and the date settings to read it with.
class ProfileDb {
public:
    explicit ProfileDb(const std::string& extraSql = "") {
        path_ = dir_.file("pulsedb.sqlite");
        MakeDb(path_, std::string(kCompanionSchema) +
                          "INSERT INTO config VALUES ('yearOfBirth','1988'), ('weight','0'), ('gender','0');\n" +
                          extraSql);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return dir_.file(name); }
    const TDateSettings& dates() const { return dates_; }

private:
    TDateSettings dates_{0, 2024};
    TempDir dir_;
    std::string path_;
};

}  // namespace charttest
