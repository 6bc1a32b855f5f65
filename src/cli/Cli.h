// The command-line tool: the same readers and writers as the window, one
// subcommand per file.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "MemDataSet.h"
#include "Selection.h"
#include "cl_fbData.h"
#include "cl_gpstrack.h"

// A wrong call: the usage goes to standard error, exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs the tool with args (without the program name); returns the exit status.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// A database loaded as the window's load does it: headline and trainings.
struct LoadedDb {
    std::string path;
    std::string headline;
    TMemDataSet mds1;
    std::vector<std::string> tabTexts;  // one per training, in table order
};
// Throws with a message fit for "Fehler: " when the file is missing or unreadable.
void LoadDatabase(const std::string& path, LoadedDb& db);

// One training selected as a tab change selects it: MDS1 on its record, then
// the samples and the GPS points of its time window.
struct SelectedTraining {
    TSummaryTexts summary;
    TMemDataSet mds2, mds3;
    std::unique_ptr<TfbData> puls;  // the reader that loaded MDS2, with its figures
    TGpsTrackpoint track;           // the GPS reader's record before the limit rule
    TTrackView view;
};
// index is 0-based; with no trainings, index 0 loads every sample and point.
void SelectTraining(LoadedDb& db, int64_t index, SelectedTraining& sel);

// --training N (1-based) checked against the database; throws for a number out of range.
int64_t TrainingIndex(const LoadedDb& db, int64_t number);

// Small option reader shared by the subcommands.
class Args {
public:
    explicit Args(std::vector<std::string> args) : args_(std::move(args)) {}
    bool empty() const { return pos_ >= args_.size(); }
    std::string next();  // throws UsageError when none is left
    bool peekOption() const { return !empty() && args_[pos_].rfind("--", 0) == 0; }
    static int64_t toInt(const std::string& option, const std::string& value);

private:
    std::vector<std::string> args_;
    size_t pos_ = 0;
};

int CmdList(Args& args, std::ostream& out, std::ostream& err);
int CmdShow(Args& args, std::ostream& out, std::ostream& err);
int CmdExport(Args& args, std::ostream& out, std::ostream& err);
int CmdChart(Args& args, std::ostream& out, std::ostream& err);

extern const char* const kUsage;
