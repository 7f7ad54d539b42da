#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "store/schema.h"
#include "store/value.h"

namespace orvel::store {

class DataSet;

// A field object of a data set: one column of the table (or a calculated
// value), read and written through the data set's current record.
class Field {
public:
    Field(std::string name, FieldType type, int size = 0);
    virtual ~Field();
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const std::string& FieldName() const { return name_; }
    FieldType DataType() const { return type_; }
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    // The label shown to the user; the field name when none is set.
    std::string DisplayLabel() const { return label_.empty() ? name_ : label_; }
    void SetDisplayLabel(std::string label) { label_ = std::move(label); }
    std::string DisplayName() const { return DisplayLabel(); }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    bool Required() const { return required_; }
    void SetRequired(bool required) { required_ = required; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool Calculated() const { return calculated_; }
    void SetCalculated(bool calculated) { calculated_ = calculated; }
    const std::string& EditMask() const { return editMask_; }
    void SetEditMask(std::string mask) { editMask_ = std::move(mask); }
    // "S;N" style texts for booleans: the texts for true and false.
    void SetDisplayValues(const std::string& values);
    const std::string& TrueText() const { return trueText_; }
    const std::string& FalseText() const { return falseText_; }
    // Characters a column of this field takes in fixed-width output; 0: none
    // declared (the writer then decides from the field's type and size).
    int DisplayWidth() const { return displayWidth_; }
    void SetDisplayWidth(int width) { displayWidth_ = width; }

    DataSet* dataSet() const { return dataSet_; }
    int Index() const { return index_; }          // position among the data set's fields
    int TableField() const { return tableField_; }  // column of the table; -1 when calculated

    bool IsNull() const;
    Value AsValue() const;
    std::string AsString() const;
    int64_t AsInteger() const;
    bool AsBoolean() const;
    double AsFloat() const;

    void SetValue(const Value& value);
    void SetAsString(const std::string& text);
    void SetAsInteger(int64_t value) { SetValue(Value{value}); }
    void SetAsBoolean(bool value) { SetValue(Value{value}); }
    void SetAsFloat(double value) { SetValue(Value{value}); }
    void Clear() { SetValue(Value{}); }

    // The text shown wherever a display text is asked for, and the text
    // given to editors; the OnGetText event may replace both.
    std::string DisplayText() const { return GetText(true); }
    std::string Text() const { return GetText(false); }
    virtual std::string GetText(bool displayText) const;

    // Runs with the new value in place; throwing refuses it.
    std::function<void(Field&)> OnValidate;
    std::function<void(Field&)> OnChange;
    std::function<void(const Field&, std::string& text, bool displayText)> OnGetText;

protected:
    // The value as text, before OnGetText.
    virtual std::string ValueText(bool displayText) const;
    // Converts a text typed or assigned to the field's value.
    virtual Value TextToValue(const std::string& text) const;
    // The form in which a value assigned to the field is stored.
    virtual Value StoredForm(const Value& value) const { return value; }

private:
    friend class DataSet;
    std::string name_;
    FieldType type_;
    int size_;
    std::string label_;
    bool visible_ = true;
    int tag_ = 0;
    bool required_ = false;
    bool readOnly_ = false;
    bool calculated_ = false;
    std::string editMask_;
    int displayWidth_ = 0;
    std::string trueText_ = "True";
    std::string falseText_ = "False";
    DataSet* dataSet_ = nullptr;
    int index_ = -1;
    int tableField_ = -1;
};

class StringField : public Field {
public:
    StringField(std::string name, int size) : Field(std::move(name), FieldType::String, size) {}
};

class IntegerField : public Field {
public:
    explicit IntegerField(std::string name, FieldType type = FieldType::Integer) : Field(std::move(name), type) {}
};

class SmallintField : public IntegerField {
public:
    explicit SmallintField(std::string name) : IntegerField(std::move(name), FieldType::Smallint) {}
};

class BooleanField : public Field {
public:
    explicit BooleanField(std::string name) : Field(std::move(name), FieldType::Boolean) {}
};

class MemoField : public Field {
public:
    explicit MemoField(std::string name) : Field(std::move(name), FieldType::Memo) {}
};

class FloatField : public Field {
public:
    explicit FloatField(std::string name) : Field(std::move(name), FieldType::Float) {}
};

class DateTimeField : public Field {
public:
    explicit DateTimeField(std::string name) : Field(std::move(name), FieldType::DateTime) {}

protected:
    std::string ValueText(bool displayText) const override;
    Value TextToValue(const std::string& text) const override;
};

// Days since 1899-12-30 and back, as the date fields keep them.
double EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
void DecodeDateTime(double value, int& year, int& month, int& day, int& hour, int& minute, int& second);

}  // namespace orvel::store
