/*
 * Models an account structure as an ordered list of levels, each with a digit width, a value and
 * an empty value shown while the level is null. SetIsNull keeps the filled levels a prefix of the
 * list: emptying a level empties every deeper one, and filling one fills every shallower one.
 * SetEmptyMask builds the levels from the digit runs of a mask. JoinedUpToLevel, NormalisedValue
 * and ParseValue convert between the levels and text, zero-padding each value to its width.
 * Assigning a value outside loading fills the level, and SetText is ignored while the owner is
 * loading.
 */
#include "accounts/account_structure.h"

#include <algorithm>
#include <cstdio>

#include "util/errors.h"
#include "util/format.h"
#include "util/text.h"

namespace orvel {

namespace {

// Width 3 gives 999; a width of 10 or more, or below 1, throws.
int MaxValueForSize(int size) {
    static constexpr int kMaxValues[] = {9, 99, 999, 9999, 99999, 999999, 9999999, 99999999, 999999999};
    if (size >= 1 && size <= 9) return kMaxValues[size - 1];
    // The maximum is the run of size nines read as an integer, which a 32-bit
    // integer cannot hold from ten nines on (and which is no number at all for
    // a width below 1).
    ThrowNotAnInteger(std::string(static_cast<size_t>(std::clamp(size, 0, 1000)), '9'));
}

// Pads on the left and never truncates: 7 at width 3 gives "007", while 1234 at width 2 gives
// "1234". Ten digits hold any int.
void AppendZeroPadded(std::string& out, int value, int width) {
    if (value < 0) {  // only an empty value can be negative: it has no range check
        char buffer[24];
        // %0*d keeps the sign first: -5 at width 3 gives "-05".
        int n = std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
        out.append(buffer, static_cast<size_t>(n));
        return;
    }
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i) out += '0';
    while (n > 0) out += digits[--n];
}

}  // namespace

// --- Level -----------------------------------------------------------------

void TCustomLXAccountStructureItem::Assign(const TCustomLXAccountStructureItem& source) {
    // Size comes before value so the value is checked against the new width; only size and value
    // are copied.
    SetSize(source.size_);
    SetValue(source.value_);
}

void TCustomLXAccountStructureItem::SetEmptyValue(int value) {
    // The empty value shows at once on a null level.
    emptyValue_ = value;
    if (isNull_) value_ = value;
}

void TCustomLXAccountStructureItem::SetIsNull(bool isNull) {
    const auto& levels = collection_->levels_;
    if (isNull) {
        // This level and every deeper one that is still filled.
        for (size_t j = static_cast<size_t>(index_); j < levels.size() && !levels[j]->isNull_; ++j) {
            levels[j]->isNull_ = true;
            levels[j]->value_ = levels[j]->emptyValue_;
        }
    } else {
        // This level and every shallower one that is still empty.
        for (int j = index_; j >= 0 && levels[static_cast<size_t>(j)]->isNull_; --j)
            levels[static_cast<size_t>(j)]->isNull_ = false;
    }
}

void TCustomLXAccountStructureItem::SetSize(int size) {
    // The current value must fit the new width: a value of 150 with width 2 (maximum 99) throws.
    if (value_ > MaxValueForSize(size))
        throw Error(Format("Invalid size for value of level %d: %d! Value is greather than the maximum value for this size.",
                           Level(), size));
    size_ = size;
}

void TCustomLXAccountStructureItem::SetValue(int value) {
    if (value < 0 || value > MaxValue())
        throw Error(Format("Invalid value for level %d: %d! Value for this level must be between 0 and %d.", Level(),
                           value, MaxValue()));
    value_ = value;
    // While loading, the value is set without touching any level's null state.
    if (!IsLoading()) SetIsNull(false);
}

int TCustomLXAccountStructureItem::MaxValue() const { return MaxValueForSize(size_); }

std::string TCustomLXAccountStructureItem::FormatValue(int value) const {
    std::string out;
    AppendZeroPadded(out, value, size_);
    return out;
}

void TCustomLXAccountStructureItem::AppendText(std::string& out) const { AppendZeroPadded(out, value_, size_); }

void TCustomLXAccountStructureItem::SetText(std::string_view text) {
    if (IsLoading()) return;
    if (text.empty()) {
        Clear();
    } else {
        SetValue(DigitsToInt(text));
    }
}

// --- Level collection ------------------------------------------------------

TCustomLXAccountStructureItem& TCustomLXAccountStructureItems::AddLevel() {
    std::unique_ptr<TCustomLXAccountStructureItem> level = CreateLevel();
    // index_ is 0-based, while Levels takes n from 1.
    level->index_ = Count();
    levels_.push_back(std::move(level));
    return *levels_.back();
}

TCustomLXAccountStructureItem& TCustomLXAccountStructureItems::Levels(int n) const {
    if (n < 1 || n > Count()) throw Error(Format("List index out of bounds (%d)", n));
    return *levels_[static_cast<size_t>(n - 1)];
}

void TCustomLXAccountStructureItems::ClearValues() {
    // Nulling the first level empties every level through the cascade.
    if (!levels_.empty()) levels_.front()->SetIsNull(true);
}

void TCustomLXAccountStructureItems::Assign(const TCustomLXAccountStructureItems& source) {
    // Guarded because Clear would also drop the source's own levels.
    if (&source == this) return;
    Clear();
    for (const auto& level : source.levels_) AddLevel().Assign(*level);
}

void TCustomLXAccountStructureItems::SetEmptyMask(std::string_view mask) {
    Clear();
    size_t runStart = std::string_view::npos;
    // The loop runs one past the end so a run at the end of the mask closes too. "1.00.000" gives
    // widths 1, 2 and 3 with empty values 1, 0 and 0.
    for (size_t i = 0; i <= mask.size(); ++i) {
        bool digit = i < mask.size() && mask[i] >= '0' && mask[i] <= '9';
        if (digit) {
            if (runStart == std::string_view::npos) runStart = i;
        } else if (runStart != std::string_view::npos) {
            std::string_view run = mask.substr(runStart, i - runStart);
            runStart = std::string_view::npos;
            TCustomLXAccountStructureItem& level = AddLevel();
            level.SetSize(static_cast<int>(run.size()));
            level.SetEmptyValue(DigitsToInt(run));
        }
    }
}

std::string TCustomLXAccountStructureItems::EmptyMask() const {
    std::string out;
    for (const auto& level : levels_) {
        if (!out.empty()) out += '.';
        // Rebuilds the mask with '.' between levels, whatever separator the original had.
        AppendZeroPadded(out, level->EmptyValue(), level->Size());
    }
    return out;
}

// Widths 1, 2 and 3 give "9.99.999;0"; with no levels the result is empty, with no suffix.
std::string TCustomLXAccountStructureItems::EditMaskText() const {
    std::string out;
    for (const auto& level : levels_) {
        if (!out.empty()) out += '.';
        out.append(static_cast<size_t>(level->Size()), '9');
    }
    if (!out.empty()) out += ";0";
    return out;
}

int TCustomLXAccountStructureItems::FilledLevelCount() const {
    int count = 0;
    while (count < Count() && !levels_[static_cast<size_t>(count)]->IsNull()) ++count;
    return count;
}

int TCustomLXAccountStructureItems::LevelCount() { return FilledLevelCount(); }

std::string TCustomLXAccountStructureItems::JoinedUpToLevel(int n, bool masked) const {
    // n is clamped to the filled levels. Filled widths 1, 2 and 3 at n=3, masked, give 2 dots plus
    // 6 digits, 8 reserved: "1.01.001".
    const size_t count = static_cast<size_t>(std::clamp(n, 0, FilledLevelCount()));
    size_t length = masked && count > 0 ? count - 1 : 0;
    for (size_t i = 0; i < count; ++i) length += static_cast<size_t>(levels_[i]->Size());
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < count; ++i) {
        if (masked && i > 0) out += '.';
        levels_[i]->AppendText(out);
    }
    return out;
}

std::string TCustomLXAccountStructureItems::MaskedValueUpToLevel(int n) { return JoinedUpToLevel(n, true); }

std::string TCustomLXAccountStructureItems::ValueUpToLevel(int n) { return JoinedUpToLevel(n, false); }

std::string TCustomLXAccountStructureItems::NormalisedValue(std::string_view text) const {
    // Text with any non-digit is returned unchanged.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::string(text);
    size_t start = 0;  // of the level being looked at
    for (const auto& level : levels_) {
        const size_t end = start + static_cast<size_t>(level->Size());
        // Pads the level the text ends inside: widths 1, 2 and 3 with "12" end inside level 2
        // (offsets 1 to 3), giving "102". Text ending on a level boundary, empty text, or text
        // past the last level is returned unchanged.
        if (text.size() < end && text.size() > start) {
            std::string padded(text.substr(0, start));
            padded.append(end - text.size(), '0');
            padded.append(text.substr(start));
            return padded;
        }
        start = end;
    }
    return std::string(text);
}

void TCustomLXAccountStructureItems::ParseValue(std::string_view text) {
    // Levels the text does not reach stay null after the clear; characters past the last level are
    // ignored.
    ClearValues();
    size_t position = 0;
    for (const auto& level : levels_) {
        if (position >= text.size()) break;
        // Size characters (not bytes), so that an error quotes whole characters.
        size_t end = position;
        for (int k = 0; k < level->Size() && end < text.size(); ++k) {
            if (static_cast<unsigned char>(text[end]) < 0x80) {
                ++end;
            } else {
                NextCodePoint(text, end);
            }
        }
        // Widths 1, 2 and 3 with "1020" give "1", "02" and "0"; each SetText fills its level.
        level->SetText(text.substr(position, end - position));
        position = end;
    }
}

// --- Structure component ---------------------------------------------------

bool TLXAccountStructureItem::IsLoading() const {
    // A level's collection is a TLXAccountStructureItems, whose owner holds the loading state.
    return static_cast<const TLXAccountStructureItems&>(Collection()).Owner().IsLoading();
}

std::unique_ptr<TCustomLXAccountStructureItem> TLXAccountStructureItems::CreateLevel() {
    // Makes AddLevel create levels bound to this collection, so they can reach its owner.
    return std::make_unique<TLXAccountStructureItem>(*this);
}

}  // namespace orvel
