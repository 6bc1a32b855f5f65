/*
 * Keeps records as rows of 8-byte slots and reads or writes them through one cursor. Open puts the
 * cursor on the first record, Append adds a record and makes it current, and the setters then fill
 * it by field position, converting to the field's type. The cursor methods keep cur_, bof_ and
 * eof_ in step and report through AfterScroll, which runs inside the call. Numbers and date-times
 * sit in the slot itself, while a text slot holds an index into texts_, or -1 for no text.
 */
#include "data/MemDataSet.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "base/Conversions.h"
#include "base/ErrorTexts.h"
#include "base/Errors.h"

namespace {
// A float as the platform's general format writes it (15 significant digits),
// with "." whatever the C locale says.
std::string floatText(double v) {
    if (std::isnan(v)) return "Nan";
    if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
    char buf[64];
    // Fifteen digits hide binary noise: 0.1 + 0.2 gives 0.3.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    const size_t e = s.find('e');
    if (e == std::string::npos) return s;
    // 1.5e-07 -> 1.5E-7
    std::string mant = s.substr(0, e), exp = s.substr(e + 1);
    std::string sign;
    // A plus sign is dropped and leading zeros go, but one digit stays: 1e+20 becomes 1E20.
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
        if (exp[0] == '-') sign = "-";
        exp.erase(0, 1);
    }
    while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
    return mant + "E" + sign + exp;
}

// Rounds to the nearest integer that fits 32 bits; 0 for what does not.
int32_t roundToInt32(double v) {
    // In the default rounding mode ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    const double d = std::nearbyint(v);
    // The test is negated so that NaN, for which every comparison is false, also gives 0 and does
    // not reach the cast.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return 0;
    return static_cast<int32_t>(d);
}
}  // namespace

double TField::AsDateTime() const { return ds_.AsFloat(index_); }
double TField::AsFloat() const { return ds_.AsFloat(index_); }
int32_t TField::AsInteger() const { return ds_.AsInteger(index_); }
std::string TField::AsString() const { return ds_.AsString(index_); }

TMemDataSet::TMemDataSet() = default;
TMemDataSet::~TMemDataSet() = default;

// Fields and records stay, so a later Open shows them again; only the position is lost, and
// AfterScroll is not raised.
void TMemDataSet::Close() {
    active_ = false;
    cur_ = -1;
    eof_ = bof_ = true;
}

void TMemDataSet::Open() {
    if (fields_.empty()) throw EDatabaseError("Der Datenbestand hat keine Felder");
    // Must be set before First, which throws on a closed table.
    active_ = true;
    First();
}

// Leaves active_ and the fields alone: an open table stays open, and the next Append starts again
// with a new first chunk.
void TMemDataSet::Clear() {
    chunks_.clear();
    chunks_.shrink_to_fit();
    texts_.clear();
    texts_.shrink_to_fit();
    count_ = 0;
    cur_ = -1;
    eof_ = bof_ = true;
}

// The containers trade their buffers, so the cost does not grow with the records. The open state
// goes along too: swapping with a fresh table leaves this one closed and empty. Neither side
// raises AfterScroll.
void TMemDataSet::Swap(TMemDataSet& other) noexcept {
    fields_.swap(other.fields_);
    chunks_.swap(other.chunks_);
    texts_.swap(other.texts_);
    std::swap(count_, other.count_);
    std::swap(cur_, other.cur_);
    std::swap(active_, other.active_);
    std::swap(eof_, other.eof_);
    std::swap(bof_, other.bof_);
}

void TMemDataSet::ClearFields() {
    if (active_) throw EDatabaseError("Der Datenbestand ist schon geöffnet");
    // The records go first, as their slots are laid out by the number of fields.
    Clear();
    fields_.clear();
}

void TMemDataSet::AddField(const std::string& name, TFieldType type, int size) {
    if (active_) throw EDatabaseError("Der Datenbestand ist schon geöffnet");
    fields_.push_back({name, type, size});
}

// Upper and lower case differ, and of equal names the first one added is found.
int TMemDataSet::FieldIndex(const std::string& name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].Name == name) return static_cast<int>(i);
    return -1;
}

// With 3 fields, field 1 of record 20000 lies in chunk 1 at slot (20000 - 16384) * 3 + 1 = 10849.
// Neither argument is checked here; callers pass an existing record and field.
TMemDataSet::Slot* TMemDataSet::slot(int64_t rec, int index) const {
    return &chunks_[static_cast<size_t>(rec / kChunkRecords)]
                   [static_cast<size_t>((rec % kChunkRecords) * fields_.size() + index)];
}

void TMemDataSet::checkActive() const {
    if (!active_) throw EDatabaseError(kNotOpenText);
}

void TMemDataSet::checkIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(fields_.size()))
        throw EDatabaseError("Feldnummer außerhalb des Bereichs: " + std::to_string(index));
}

// A bad index throws even on a closed table, whereas a missing record gives nullptr, which the
// readers turn into 0 or "" and the setters into an exception.
TMemDataSet::Slot* TMemDataSet::currentSlot(int index) const {
    checkIndex(index);
    if (!active_ || cur_ < 0) return nullptr;
    return slot(cur_, index);
}

void TMemDataSet::doAfterScroll() {
    if (AfterScroll) AfterScroll(*this);
}

void TMemDataSet::Append() {
    checkActive();
    // True at records 0, 16384, 32768 and so on, when the chunks so far are full. Adding a chunk
    // leaves the existing slots where they are.
    if (count_ % kChunkRecords == 0) {
        chunks_.emplace_back(new Slot[static_cast<size_t>(kChunkRecords) * fields_.size()]);
    }
    const int64_t rec = count_++;
    // new Slot[] leaves its memory uninitialized, so each slot of the new record is set before
    // anything can read it.
    for (int i = 0; i < FieldCount(); ++i) slot(rec, i)->i = 0;
    for (int i = 0; i < FieldCount(); ++i) {
        if (fields_[i].DataType == TFieldType::ftString) {
            slot(rec, i)->i = -1;  // no text yet: reads as ""
        }
    }
    cur_ = rec;
    eof_ = bof_ = false;
    // Runs before the caller has set any value, so a handler sees zeros and empty texts in the new
    // record.
    doAfterScroll();
}

void TMemDataSet::SetDateTime(int index, double v) { SetFloat(index, v); }

// An integer field takes the rounded value, a text field the formatted one; date-time and float
// fields store it unchanged.
void TMemDataSet::SetFloat(int index, double v) {
    Slot* s = currentSlot(index);
    if (!s) throw EDatabaseError("Der Datenbestand hat keinen aktuellen Satz");
    if (fields_[index].DataType == TFieldType::ftInteger)
        s->i = roundToInt32(v);
    else if (fields_[index].DataType == TFieldType::ftString)
        SetString(index, floatText(v));
    else
        s->d = v;
}

void TMemDataSet::SetInteger(int index, int64_t v) {
    Slot* s = currentSlot(index);
    if (!s) throw EDatabaseError("Der Datenbestand hat keinen aktuellen Satz");
    switch (fields_[index].DataType) {
    case TFieldType::ftInteger: s->i = static_cast<int32_t>(v); break;
    case TFieldType::ftString: SetString(index, std::to_string(v)); break;
    default: s->d = static_cast<double>(v); break;
    }
}

void TMemDataSet::SetString(int index, const std::string& v) {
    Slot* s = currentSlot(index);
    if (!s) throw EDatabaseError("Der Datenbestand hat keinen aktuellen Satz");
    if (fields_[index].DataType != TFieldType::ftString)
        throw EDatabaseError("Das Feld " + fields_[index].Name + " ist kein Textfeld");
    // Size counts bytes, and 0 means no limit: with Size 3, "abcdef" is stored as "abc".
    std::string text = fields_[index].Size > 0 && static_cast<int>(v.size()) > fields_[index].Size
                           ? v.substr(0, static_cast<size_t>(fields_[index].Size))
                           : v;
    // A slot that already has a text overwrites its own entry, so setting it again does not
    // lengthen texts_; otherwise the new entry's position goes into the slot.
    if (s->i >= 0) {
        texts_[static_cast<size_t>(s->i)] = std::move(text);
    } else {
        s->i = static_cast<int64_t>(texts_.size());
        texts_.push_back(std::move(text));
    }
}

// In an empty table both flags end up true and there is no current record; otherwise bof_ is true
// although record 0 is current and readable.
void TMemDataSet::First() {
    checkActive();
    cur_ = count_ > 0 ? 0 : -1;
    bof_ = true;
    eof_ = count_ == 0;
    doAfterScroll();
}

void TMemDataSet::Last() {
    checkActive();
    cur_ = count_ - 1;
    bof_ = count_ == 0;
    eof_ = true;
    doAfterScroll();
}

// At Eof (Bof) Next (Prior) neither moves nor notifies, as the platform does.
void TMemDataSet::Next() {
    checkActive();
    if (eof_) return;
    bof_ = false;
    // On the last record only eof_ changes and cur_ stays, so that record remains readable. A loop
    // from First until Eof thus visits each record once; AfterScroll is raised for the final step
    // too.
    if (cur_ + 1 < count_)
        ++cur_;
    else
        eof_ = true;
    doAfterScroll();
}

void TMemDataSet::Prior() {
    checkActive();
    if (bof_) return;
    eof_ = false;
    if (cur_ > 0)
        --cur_;
    else
        bof_ = true;
    doAfterScroll();
}

// Searches from record 0 whatever the cursor, and the first match wins. Float and integer fields
// must match exactly, and text fields do not match at all. A miss changes neither cursor nor flags
// and raises nothing.
bool TMemDataSet::Locate(const std::string& fieldName, double value) {
    checkActive();
    const int index = FieldIndex(fieldName);
    if (index < 0) throw EDatabaseError(MissingColumnText(fieldName));
    const TFieldType type = fields_[index].DataType;
    // Date-times are compared to the millisecond: a value read back from its text
    // may differ from the stored one in the last bits.
    auto key = [](double v) { return std::llround(v * 86400000.0); };
    // The bound keeps the product with 86400000 below 8.64e16, well inside what llround can
    // return; NaN and infinities are ruled out as well.
    const bool valueOk = std::isfinite(value) && std::fabs(value) < 1e9;
    for (int64_t r = 0; r < count_; ++r) {
        const Slot* s = slot(r, index);
        bool hit = false;
        switch (type) {
        case TFieldType::ftDateTime:
            hit = valueOk && std::isfinite(s->d) && std::fabs(s->d) < 1e9 && key(s->d) == key(value);
            break;
        case TFieldType::ftFloat: hit = s->d == value; break;
        case TFieldType::ftInteger: hit = static_cast<double>(s->i) == value; break;
        case TFieldType::ftString: hit = false; break;
        }
        if (hit) {
            cur_ = r;
            eof_ = bof_ = false;
            doAfterScroll();
            return true;
        }
    }
    return false;
}

bool TMemDataSet::MoveTo(int64_t recNo) {
    checkActive();
    if (recNo < 0 || recNo >= count_) return false;
    cur_ = recNo;
    eof_ = bof_ = false;
    doAfterScroll();
    return true;
}

// Compares the text AsString gives, so an integer field holding 42 is found by "42". The cursor
// moves silently during the search, and AfterScroll is raised only for a hit.
bool TMemDataSet::LocateText(const std::string& fieldName, const std::string& value) {
    checkActive();
    const int index = FieldIndex(fieldName);
    if (index < 0) throw EDatabaseError(MissingColumnText(fieldName));
    const int64_t keep = cur_;
    for (int64_t r = 0; r < count_; ++r) {
        cur_ = r;  // AsString reads the current record
        if (AsString(index) == value) {
            eof_ = bof_ = false;
            doAfterScroll();
            return true;
        }
    }
    cur_ = keep;  // a miss leaves the cursor where it was
    return false;
}

// The TField keeps a reference to this table and reads at each call, so it follows the cursor and
// must not outlive the table.
TField TMemDataSet::FieldByName(const std::string& name) const {
    const int index = FieldIndex(name);
    if (index < 0) throw EDatabaseError(MissingColumnText(name));
    return TField(*this, index);
}

// Texts are not parsed: a text field reads as 0 here and in AsInteger, even if it holds digits.
double TMemDataSet::AsFloat(int index) const {
    const Slot* s = currentSlot(index);
    if (!s) return 0.0;
    switch (fields_[index].DataType) {
    case TFieldType::ftInteger: return static_cast<double>(s->i);
    case TFieldType::ftString: return 0.0;
    default: return s->d;
    }
}

int32_t TMemDataSet::AsInteger(int index) const {
    const Slot* s = currentSlot(index);
    if (!s) return 0;
    switch (fields_[index].DataType) {
    case TFieldType::ftInteger: return static_cast<int32_t>(s->i);
    case TFieldType::ftString: return 0;
    default: return roundToInt32(s->d);
    }
}

std::string TMemDataSet::AsString(int index) const {
    const Slot* s = currentSlot(index);
    if (!s) return std::string();
    if (fields_[index].DataType == TFieldType::ftString)
        return s->i >= 0 ? texts_[static_cast<size_t>(s->i)] : std::string();
    switch (fields_[index].DataType) {
    case TFieldType::ftInteger: return std::to_string(static_cast<int32_t>(s->i));
    case TFieldType::ftDateTime: return DateTimeToStr(s->d);
    default: return floatText(s->d);
    }
}
