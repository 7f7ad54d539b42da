/*
 * Reads and writes field values through the owning DataSet's current record, converting between
 * the Value variant, text, integers, booleans and floats. Writes flow through TextToValue, then
 * SetValue and StoredForm, to DataSet::SetFieldValue. Text reads flow through ValueText and then
 * the OnGetText handler in GetText. Any value access on a field that has no data set throws.
 * DateTimeField stores days since 1899-12-30 as a double and shows them as dd/mm/yyyy, adding
 * hh:mm:ss only when the time is not midnight.
 */
#include "store/field.h"

#include <cmath>
#include <cstdio>

#include "store/dataset.h"
#include "util/errors.h"
#include "util/format.h"

namespace orvel::store {

Field::Field(std::string name, FieldType type, int size) : name_(std::move(name)), type_(type), size_(size) {}

Field::~Field() = default;

// For example, "S;N" gives "S" and "N". Without a semicolon, the whole string becomes the true
// text and the false text is empty. Everything after the first semicolon is the false text.
void Field::SetDisplayValues(const std::string& values) {
    auto semicolon = values.find(';');
    trueText_ = values.substr(0, semicolon);
    falseText_ = semicolon == std::string::npos ? std::string() : values.substr(semicolon + 1);
}

namespace {
// Every value read and write goes through this, so a field not yet attached to a data set raises
// Error naming the field.
DataSet& Owner(const Field& field) {
    if (!field.dataSet()) throw Error(Format("Field '%s' has no dataset", field.FieldName()));
    return *field.dataSet();
}
}  // namespace

bool Field::IsNull() const { return Owner(*this).FieldIsNull(*this); }
Value Field::AsValue() const { return Owner(*this).GetFieldValue(*this); }

std::string Field::AsString() const {
    Value v = AsValue();
    // A boolean may be stored as bool or as int64, and any nonzero integer counts as true. A null
    // value falls through to ValueToText.
    if (type_ == FieldType::Boolean && !store::IsNull(v)) {
        bool b = std::holds_alternative<bool>(v) ? std::get<bool>(v) : std::get<int64_t>(v) != 0;
        return b ? trueText_ : falseText_;
    }
    return ValueToText(v);
}

int64_t Field::AsInteger() const {
    Value v = AsValue();
    if (auto* i = std::get_if<int64_t>(&v)) return *i;
    if (auto* b = std::get_if<bool>(&v)) return *b;
    // Rounds to the nearest integer, with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(std::llround(*d));
    if (auto* s = std::get_if<std::string>(&v)) {
        try {
            size_t used = 0;
            long long n = std::stoll(*s, &used);
            // The whole string must be consumed, so "12a" raises EConvertError. Exceptions from
            // stoll itself (no digits, out of range) end in the same error.
            if (used == s->size()) return n;
        } catch (...) {
        }
        throw EConvertError(Format("'%s' is not a valid integer value", *s));
    }
    // A null value gives 0.
    return 0;
}

bool Field::AsBoolean() const {
    Value v = AsValue();
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int64_t>(&v)) return *i != 0;
    // The string is compared with the field's true text and with "True" and "1"; any other string
    // is false.
    if (auto* s = std::get_if<std::string>(&v)) return *s == trueText_ || *s == "True" || *s == "1";
    return false;
}

double Field::AsFloat() const {
    Value v = AsValue();
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (auto* s = std::get_if<std::string>(&v)) return std::stod(*s);
    // A null value gives 0.
    return 0;
}

// StoredForm lets a subclass change the value before the data set stores it; the base class passes
// it through unchanged.
void Field::SetValue(const Value& value) { Owner(*this).SetFieldValue(*this, StoredForm(value)); }

void Field::SetAsString(const std::string& text) { SetValue(TextToValue(text)); }

Value Field::TextToValue(const std::string& text) const {
    // Empty text means null for every type, strings included.
    if (text.empty()) return Value{};
    switch (type_) {
        case FieldType::Integer:
        case FieldType::Smallint: {
            try {
                size_t used = 0;
                long long n = std::stoll(text, &used);
                if (used == text.size()) return Value{static_cast<int64_t>(n)};
            } catch (...) {
            }
            throw EConvertError(Format("'%s' is not a valid integer value for field '%s'", text, DisplayName()));
        }
        case FieldType::Boolean:
            // Accepts the field's own texts as well as fixed English forms. True is checked first,
            // so if both texts are equal, true wins.
            if (text == trueText_ || text == "True" || text == "true" || text == "1") return Value{true};
            if (text == falseText_ || text == "False" || text == "false" || text == "0") return Value{false};
            throw EConvertError(Format("'%s' is not a valid boolean value for field '%s'", text, DisplayName()));
        case FieldType::Float:
            try {
                size_t used = 0;
                double d = std::stod(text, &used);
                if (used == text.size()) return Value{d};
            } catch (...) {
            }
            throw EConvertError(Format("'%s' is not a valid floating point value for field '%s'", text, DisplayName()));
        default:
            // Strings, memos and dates in the base class keep the text as it is.
            return Value{text};
    }
}

std::string Field::ValueText(bool displayText) const {
    // The display text of a memo is a placeholder: "(Memo)" when null, "(MEMO)" when it has
    // content. Editor text (displayText false) still gets the content through AsString.
    if (type_ == FieldType::Memo && displayText) return IsNull() ? "(Memo)" : "(MEMO)";
    if (type_ == FieldType::Float) {
        if (IsNull()) return {};
        char buffer[64];
        // %.15g keeps 15 significant digits and drops trailing zeros: 0.1 gives "0.1" and 1e20
        // gives "1e+20".
        std::snprintf(buffer, sizeof buffer, "%.15g", AsFloat());
        return buffer;
    }
    return AsString();
}

std::string Field::GetText(bool displayText) const {
    std::string text = ValueText(displayText);
    // The handler may rewrite the text in place.
    if (OnGetText) OnGetText(*this, text, displayText);
    return text;
}

// ---------------------------------------------------------------- dates

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
    // Days from the civil date (proleptic Gregorian), then from 1899-12-30.
    int y = year - (month <= 2 ? 1 : 0);
    // Floor division, so negative years land in the right 400-year era.
    int era = (y >= 0 ? y : y - 399) / 400;
    int yoe = y - era * 400;
    // Months are counted from March (March 0 to February 11), so a leap day falls at the end of
    // the counted year.
    int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. Trace for 1970-01-01: y=1969,
    // era=4, yoe=369, doy=306, doe=135080, so days=0, and 25569 after the next line.
    long days = static_cast<long>(era) * 146097 + doe - 719468;  // since 1970-01-01
    days += 25569;                                                 // 1899-12-30 to 1970-01-01
    // Time is a day fraction: 12:00:00 adds 0.5.
    return static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

void DecodeDateTime(double value, int& year, int& month, int& day, int& hour, int& minute, int& second) {
    long days = static_cast<long>(std::floor(value));
    // Rounding to the whole second can reach 86400 (a fraction just under 1); that case becomes
    // 00:00:00 of the next day.
    long seconds = std::lround((value - static_cast<double>(days)) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days;
    }
    // Days since 1899-12-30, converted back to days since 0000-03-01, mirroring EncodeDateTime.
    long z = days - 25569 + 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    // These subtractions remove the leap days from the day count, so the division by 365 gives the
    // year of the era.
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long y = yoe + era * 400;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next civil year in the March-based count.
    year = static_cast<int>(y + (month <= 2 ? 1 : 0));
    hour = static_cast<int>(seconds / 3600);
    minute = static_cast<int>(seconds / 60 % 60);
    second = static_cast<int>(seconds % 60);
}

std::string DateTimeField::ValueText(bool) const {
    if (IsNull()) return {};
    int y, m, d, h, n, s;
    DecodeDateTime(AsFloat(), y, m, d, h, n, s);
    if (h == 0 && n == 0 && s == 0) return Format("%.2d/%.2d/%.4d", d, m, y);
    return Format("%.2d/%.2d/%.4d %.2d:%.2d:%.2d", d, m, y, h, n, s);
}

Value DateTimeField::TextToValue(const std::string& text) const {
    if (text.empty()) return Value{};
    int d = 0, m = 0, y = 0, h = 0, n = 0, s = 0;
    // Up to six numbers are read, and missing time parts stay 0. For example, "05/03/24" gives
    // d=5, m=3, y=24.
    int read = std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d", &d, &m, &y, &h, &n, &s);
    if (read < 3 || m < 1 || m > 12 || d < 1 || d > 31) throw EConvertError(Format("'%s' is not a valid date", text));
    // Two-digit years are taken as 2000 to 2099: 24 becomes 2024.
    if (y < 100) y += 2000;
    return Value{EncodeDateTime(y, m, d, h, n, s)};
}

}  // namespace orvel::store
