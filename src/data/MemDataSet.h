// In-memory record table: named, typed fields, a cursor, and the after-scroll
// notification. Records live in fixed-size chunks of 8-byte slots, so a table of
// millions of samples costs little more than 8 bytes per field and record and
// never copies itself while it grows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class TFieldType { ftDateTime, ftInteger, ftFloat, ftString };

struct TFieldDef {
    std::string Name;
    TFieldType DataType;
    int Size = 0;  // text fields only; longer texts are cut to it
};

class TMemDataSet;

// Read access to one field of the current record, as the platform's field object offers it.
class TField {
public:
    TField(const TMemDataSet& ds, int index) : ds_(ds), index_(index) {}
    double AsDateTime() const;
    double AsFloat() const;
    int32_t AsInteger() const;
    std::string AsString() const;

private:
    const TMemDataSet& ds_;
    int index_;
};

class TMemDataSet {
public:
    TMemDataSet();
    ~TMemDataSet();
    TMemDataSet(const TMemDataSet&) = delete;
    TMemDataSet& operator=(const TMemDataSet&) = delete;

    // Structure
    void Close();
    void Open();
    bool Active() const { return active_; }
    void Clear();        // removes all records
    void ClearFields();  // requires a closed table
    // Exchanges fields, records and cursor with other, so that a table read in
    // full elsewhere takes the place of this one; Tag and AfterScroll stay.
    void Swap(TMemDataSet& other) noexcept;
    void AddField(const std::string& name, TFieldType type, int size = 0);
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    const TFieldDef& FieldDef(int index) const { return fields_[index]; }
    int FieldIndex(const std::string& name) const;  // -1 when absent

    // Editing: Append makes a new current record; values are set by position.
    void Append();
    void SetDateTime(int index, double v);
    void SetFloat(int index, double v);
    void SetInteger(int index, int64_t v);
    void SetString(int index, const std::string& v);
    void Post() {}

    // Cursor
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int64_t RecordCount() const { return count_; }
    int64_t RecNo() const { return cur_; }                    // 0-based; -1 without a current record
    bool Locate(const std::string& fieldName, double value);  // date-time, float or integer fields
    bool MoveTo(int64_t recNo);  // 0-based; false, not moving, when there is no such record
    bool LocateText(const std::string& fieldName, const std::string& value);

    // Reading the current record; without a current record every field reads as 0 or "".
    TField FieldByName(const std::string& name) const;  // throws EDatabaseError when absent
    double AsFloat(int index) const;
    int32_t AsInteger(int index) const;
    std::string AsString(int index) const;

    // Notifications
    int Tag = 0;
    std::function<void(TMemDataSet&)> AfterScroll;

private:
    union Slot {
        double d;
        int64_t i;
    };
    static constexpr int64_t kChunkRecords = 16384;

    Slot* slot(int64_t rec, int index) const;
    Slot* currentSlot(int index) const;
    void checkActive() const;
    void checkIndex(int index) const;
    void doAfterScroll();

    std::vector<TFieldDef> fields_;
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    std::vector<std::string> texts_;  // text values; their slots hold the index
    int64_t count_ = 0;
    int64_t cur_ = -1;
    bool active_ = false;
    bool eof_ = true;
    bool bof_ = true;
};
