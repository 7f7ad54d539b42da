#pragma once
#include <memory>
#include <string>

#include "accounts/account_structure.h"
#include "store/field.h"

namespace orvel::store {

class TLXAccountStructureField;

// The levels of a classification field: a view of the field's content, which
// every question parses afresh (the field keeps no value of its own).
class TLXAccountStructureFieldItems : public TCustomLXAccountStructureItems {
public:
    explicit TLXAccountStructureFieldItems(TLXAccountStructureField& field) : field_(&field) {}
    TLXAccountStructureField& Owner() const { return *field_; }

    int LevelCount() override;
    std::string MaskedValueUpToLevel(int n) override;
    std::string ValueUpToLevel(int n) override;
    // Parses the text, then stores it in the field when the field's data set
    // is being edited and the text differs from the field's content.
    void ParseValue(std::string_view text) override;

protected:
    std::unique_ptr<TCustomLXAccountStructureItem> CreateLevel() override;

private:
    void ReadField();
    TLXAccountStructureField* field_;
};

// A text field holding a plain classification (digits only) that knows the
// company's mask: it shows the masked form, gives editors an input mask built
// from the level widths and answers level questions about its content.
class TLXAccountStructureField : public StringField {
public:
    TLXAccountStructureField(std::string name, int size);

    std::string EmptyMask() const { return items_->EmptyMask(); }
    // Rebuilds the levels and sets the field's edit mask from them.
    void SetEmptyMask(const std::string& mask);

    int LevelCount() { return items_->LevelCount(); }
    std::string MaskedValue() { return items_->MaskedValue(); }
    std::string PlainValue() { return items_->Value(); }
    std::string ValueUpToLevel(int n) { return items_->ValueUpToLevel(n); }
    // The prefix up to level n - 1 followed by level n's empty value, padded
    // to the level's width as every stored classification is (the
    // alternative parent of the synthetic-parent search).
    std::string ValueWithEmptyLevel(int n);
    // Validates the text through the mask, then stores it in its normalised
    // form (NormalisedValue) while the data set is being edited.
    void SetPlainValue(const std::string& text) { items_->ParseValue(text); }

    TLXAccountStructureFieldItems& Structure() const { return *items_; }

protected:
    // Display text: the masked form of the filled levels; edit text: the
    // stored digits.
    std::string ValueText(bool displayText) const override;
    // A classification is stored as the mask shows it, whoever writes it: a
    // short last level is padded (NormalisedValue).
    Value StoredForm(const Value& value) const override;

private:
    std::unique_ptr<TLXAccountStructureFieldItems> items_;
};

}  // namespace orvel::store
