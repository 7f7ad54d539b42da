/*
 * Binds account-structure level parsing to a string field. The items object parses the field's
 * current text again before every level question, so it keeps no copy of the value, and a parsed
 * value is written back only while the field's data set is being edited. The field relies on the
 * items for its edit mask, display text and stored form.
 */
#include "store/account_structure_field.h"

#include "store/dataset.h"

namespace orvel::store {

namespace {
// Field levels are never loaded from a stored form.
class FieldLevel : public TCustomLXAccountStructureItem {
public:
    using TCustomLXAccountStructureItem::TCustomLXAccountStructureItem;
    bool IsLoading() const override { return false; }
};
}  // namespace

std::unique_ptr<TCustomLXAccountStructureItem> TLXAccountStructureFieldItems::CreateLevel() {
    return std::make_unique<FieldLevel>(*this);
}

void TLXAccountStructureFieldItems::ReadField() {
    // The content is the field's own: parse it without writing it back.
    TCustomLXAccountStructureItems::ParseValue(field_->AsString());
}

int TLXAccountStructureFieldItems::LevelCount() {
    // Parsing before each answer picks up values that other code has written to the field.
    ReadField();
    return FilledLevelCount();
}

std::string TLXAccountStructureFieldItems::MaskedValueUpToLevel(int n) {
    ReadField();
    return JoinedUpToLevel(n, true);
}

std::string TLXAccountStructureFieldItems::ValueUpToLevel(int n) {
    ReadField();
    return JoinedUpToLevel(n, false);
}

void TLXAccountStructureFieldItems::ParseValue(std::string_view text) {
    TCustomLXAccountStructureItems::ParseValue(text);
    DataSet* dataSet = field_->dataSet();
    // The write is skipped when the normalised text already matches the field. The raw text is
    // stored, and StoredForm then normalises it.
    if (dataSet && dataSet->Editing() && field_->AsString() != NormalisedValue(text)) field_->SetAsString(std::string(text));
}

TLXAccountStructureField::TLXAccountStructureField(std::string name, int size)
    : StringField(std::move(name), size), items_(std::make_unique<TLXAccountStructureFieldItems>(*this)) {}

void TLXAccountStructureField::SetEmptyMask(const std::string& mask) {
    items_->SetEmptyMask(mask);
    SetEditMask(items_->EditMaskText());
}

std::string TLXAccountStructureField::ValueWithEmptyLevel(int n) {
    // For n = 1 the prefix is empty; for n = 3 it is the value up to level 2, followed by level
    // 3's empty value.
    std::string result = n >= 2 ? items_->ValueUpToLevel(n - 1) : std::string();
    const TCustomLXAccountStructureItem& level = items_->Levels(n);
    return result + level.FormatValue(level.EmptyValue());
}

Value TLXAccountStructureField::StoredForm(const Value& value) const {
    const auto* text = std::get_if<std::string>(&value);
    // Only text values are normalised; other kinds of value pass through unchanged.
    return text ? Value{items_->NormalisedValue(*text)} : value;
}

std::string TLXAccountStructureField::ValueText(bool displayText) const {
    // Edit text is the base field's raw content.
    if (!displayText) return StringField::ValueText(false);
    return items_->MaskedValue();
}

}  // namespace orvel::store
