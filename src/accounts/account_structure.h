#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Classification masks. A classification is a string of decimal digits split
// into levels of fixed widths; the widths and each level's empty value come
// from the company's empty mask ("0.0.0.0.0.9.00.0.0.0.00.0000": one level per
// run of digits). These classes turn a plain value (12345601) into its levels,
// its masked form (1.2.3.4.5.6.01), its level count and its prefixes, and check
// every level against its width.
//
// The level classes are open for a second family that keeps its value in a
// table field: derive from TCustomLXAccountStructureItem (IsLoading) and from
// TCustomLXAccountStructureItems (CreateLevel and the four virtual queries).
// The queries are called for every painted grid row: they allocate nothing
// but their result.

namespace orvel {

class TCustomLXAccountStructureItems;

// One level of a classification.
class TCustomLXAccountStructureItem {
public:
    explicit TCustomLXAccountStructureItem(TCustomLXAccountStructureItems& collection) : collection_(&collection) {}
    virtual ~TCustomLXAccountStructureItem() = default;
    TCustomLXAccountStructureItem(const TCustomLXAccountStructureItem&) = delete;
    TCustomLXAccountStructureItem& operator=(const TCustomLXAccountStructureItem&) = delete;

    // Width and value from the source (the level becomes non-null); the empty
    // value and the null flag are not copied.
    virtual void Assign(const TCustomLXAccountStructureItem& source);
    // While the owner is being loaded, texts are ignored and values are stored
    // without touching the null flags, which are loaded as they were kept.
    virtual bool IsLoading() const = 0;

    TCustomLXAccountStructureItems& Collection() const { return *collection_; }
    int Level() const { return index_ + 1; }  // 1-based position

    int EmptyValue() const { return emptyValue_; }
    // Stored without range check; a null level takes it as its value too.
    void SetEmptyValue(int value);
    bool IsNull() const { return isNull_; }
    // Null propagates down (every deeper level becomes null and returns to its
    // empty value), non-null propagates up: the non-null levels always form
    // the leading levels of the collection.
    void SetIsNull(bool isNull);
    int Size() const { return size_; }
    // Fails ("Invalid size for value of level ...") when the current value
    // does not fit the new width; a width outside 1..9 fails with the
    // integer-conversion error for the run of nines it would need.
    void SetSize(int size);
    int Value() const { return value_; }
    // Fails ("Invalid value for level ...") outside 0..MaxValue; makes the
    // level (and every shallower one) non-null.
    void SetValue(int value);

    int MaxValue() const;  // 10^Size - 1
    std::string FormatValue(int value) const;  // zero-padded to Size digits
    std::string Text() const { return FormatValue(value_); }
    // Empty text clears the level; otherwise the decimal digits of the text
    // (and nothing else: no blank, sign or "$") become the value.
    void SetText(std::string_view text);
    void Clear() { SetIsNull(true); }

    // Appends Text() to out without a temporary.
    void AppendText(std::string& out) const;

private:
    friend class TCustomLXAccountStructureItems;
    TCustomLXAccountStructureItems* collection_;
    int index_ = 0;
    int emptyValue_ = 0;
    bool isNull_ = true;
    int size_ = 1;
    int value_ = 0;
};

// The ordered levels of a mask and the value they hold.
class TCustomLXAccountStructureItems {
public:
    TCustomLXAccountStructureItems() = default;
    virtual ~TCustomLXAccountStructureItems() = default;
    TCustomLXAccountStructureItems(const TCustomLXAccountStructureItems&) = delete;
    TCustomLXAccountStructureItems& operator=(const TCustomLXAccountStructureItems&) = delete;

    // Appends a level with the creation defaults (empty value 0, null,
    // width 1, value 0).
    TCustomLXAccountStructureItem& AddLevel();
    // Level n, 1-based; raises orvel::Error "List index out of bounds (n)".
    TCustomLXAccountStructureItem& Levels(int n) const;
    int Count() const { return static_cast<int>(levels_.size()); }
    // Removes every level.
    void Clear() { levels_.clear(); }
    // Every level null, back at its empty value.
    void ClearValues();
    // Cleared, then one new level per source level assigned from it.
    void Assign(const TCustomLXAccountStructureItems& source);

    // Rebuilds the levels: one per run of digits of the mask (its width the
    // run's length, its empty value the run's number); other characters only
    // separate runs. On failure the levels built so far stay, the failing one
    // with its creation defaults.
    void SetEmptyMask(std::string_view mask);
    // Each level's empty value zero-padded to its width, joined with ".".
    std::string EmptyMask() const;
    // "9" for each digit of each level, joined with ".", then ";0" (literals
    // not stored); empty without levels. 9.9.9.9.9.9.99.9.9.9.99.9999;0 for the
    // default mask.
    std::string EditMaskText() const;

    // Number of leading non-null levels.
    virtual int LevelCount();
    // Text of levels 1..min(n, LevelCount), joined with "." / concatenated.
    virtual std::string MaskedValueUpToLevel(int n);
    virtual std::string ValueUpToLevel(int n);
    // Sets the levels from a plain value: each level in turn takes the next
    // Size characters; levels past the end of the text stay null, characters
    // beyond the last level are ignored. A failing piece stops the walk and
    // leaves the failing level and those after it null.
    virtual void ParseValue(std::string_view text);

    // The stored form of a plain classification under these levels: a last
    // level given with fewer digits than its width is padded as the mask
    // shows it (1111111 is 11111101 under the default mask), so one account
    // has one stored text and a group's prefix never catches another group.
    // A text that is not all digits, or is longer than the mask, comes back
    // as it is (the checks of the levels refuse it elsewhere).
    std::string NormalisedValue(std::string_view text) const;

    // The queries stop at LevelCount anyway, so asking for every level takes a
    // single virtual call (a field parses its content once, not twice).
    std::string MaskedValue() { return MaskedValueUpToLevel(kAllLevels); }
    std::string Value() { return ValueUpToLevel(kAllLevels); }
    static constexpr int kAllLevels = 0x7FFFFFFF;

protected:
    // Makes a level of the collection's own level class.
    virtual std::unique_ptr<TCustomLXAccountStructureItem> CreateLevel() = 0;
    // The levels, for derived collections that answer from them directly.
    const std::vector<std::unique_ptr<TCustomLXAccountStructureItem>>& LevelList() const { return levels_; }

    // What the base queries answer from the levels as they stand, without
    // calling the virtual ones again.
    int FilledLevelCount() const;
    std::string JoinedUpToLevel(int n, bool masked) const;

private:
    friend class TCustomLXAccountStructureItem;  // null propagation walks the neighbours
    std::vector<std::unique_ptr<TCustomLXAccountStructureItem>> levels_;
};

class TCustomLXAccountStructure;

// A level of a free-standing structure component.
class TLXAccountStructureItem : public TCustomLXAccountStructureItem {
public:
    using TCustomLXAccountStructureItem::TCustomLXAccountStructureItem;
    bool IsLoading() const override;
};

// The levels owned by a structure component.
class TLXAccountStructureItems : public TCustomLXAccountStructureItems {
public:
    explicit TLXAccountStructureItems(TCustomLXAccountStructure& owner) : owner_(&owner) {}
    TCustomLXAccountStructure& Owner() const { return *owner_; }
    TLXAccountStructureItem& Levels(int n) const {
        return static_cast<TLXAccountStructureItem&>(TCustomLXAccountStructureItems::Levels(n));
    }

protected:
    std::unique_ptr<TCustomLXAccountStructureItem> CreateLevel() override;

private:
    TCustomLXAccountStructure* owner_;
};

// The non-visual structure component: owns its level collection.
class TCustomLXAccountStructure {
public:
    TCustomLXAccountStructure() : structure_(std::make_unique<TLXAccountStructureItems>(*this)) {}
    virtual ~TCustomLXAccountStructure() = default;
    TCustomLXAccountStructure(const TCustomLXAccountStructure&) = delete;
    TCustomLXAccountStructure& operator=(const TCustomLXAccountStructure&) = delete;

    // The component is being loaded from a stored form: see IsLoading. A
    // LoadingScope marks it for its lifetime.
    bool IsLoading() const { return loading_ > 0; }
    void BeginLoading() { ++loading_; }
    void EndLoading() { --loading_; }
    class LoadingScope {
    public:
        explicit LoadingScope(TCustomLXAccountStructure& owner) : owner_(owner) { owner_.BeginLoading(); }
        ~LoadingScope() { owner_.EndLoading(); }
        LoadingScope(const LoadingScope&) = delete;
        LoadingScope& operator=(const LoadingScope&) = delete;

    private:
        TCustomLXAccountStructure& owner_;
    };

protected:
    TLXAccountStructureItems& Items() const { return *structure_; }

private:
    std::unique_ptr<TLXAccountStructureItems> structure_;
    int loading_ = 0;
};

// The scratch calculator of the editing rules, grid, filters and exports:
// create it with the company's empty mask, set Value to a plain
// classification, then read LevelCount, ValueUpToLevel(LevelCount() - 1) (the
// synthetic parent), MaskedValue or Value (the normalised plain form).
class TLXAccountStructure : public TCustomLXAccountStructure {
public:
    TLXAccountStructure() = default;
    explicit TLXAccountStructure(std::string_view emptyMask) { SetEmptyMask(emptyMask); }

    std::string EmptyMask() const { return Items().EmptyMask(); }
    // Replaces the levels (and so the value).
    void SetEmptyMask(std::string_view mask) { Items().SetEmptyMask(mask); }

    std::string Value() const { return Items().Value(); }
    void SetValue(std::string_view plainValue) { Items().ParseValue(plainValue); }

    int LevelCount() const { return Items().LevelCount(); }
    std::string MaskedValue() const { return Items().MaskedValue(); }
    std::string ValueUpToLevel(int n) const { return Items().ValueUpToLevel(n); }

    // The levels, for setting single ones: Structure().Levels(i).SetValue(v).
    TLXAccountStructureItems& Structure() const { return Items(); }
    void SetStructure(const TCustomLXAccountStructureItems& other) { Items().Assign(other); }
};

}  // namespace orvel
