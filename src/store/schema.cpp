/*
 * Maps field types to and from their names through one table, and finds fields and indexes in a
 * schema by name. Type and field names match ignoring case, while index names must match exactly.
 * The primary index is the one whose name is empty. A type missing from the table is named
 * "String".
 */
#include "store/schema.h"

#include <strings.h>

namespace orvel::store {

namespace {
struct TypeName {
    FieldType type;
    const char* name;
};
constexpr TypeName kTypeNames[] = {
    {FieldType::Integer, "Integer"}, {FieldType::Smallint, "Smallint"}, {FieldType::String, "String"},
    {FieldType::Boolean, "Boolean"}, {FieldType::Memo, "Memo"},         {FieldType::Float, "Float"},
    {FieldType::DateTime, "DateTime"},
};
}  // namespace

const char* FieldTypeName(FieldType type) {
    for (const auto& t : kTypeNames)
        if (t.type == type) return t.name;
    return "String";
}

// An unknown name gives nullopt rather than a default type.
std::optional<FieldType> FieldTypeFromName(const std::string& name) {
    for (const auto& t : kTypeNames)
        if (strcasecmp(t.name, name.c_str()) == 0) return t.type;
    return std::nullopt;
}

bool IsMemo(FieldType type) { return type == FieldType::Memo; }

int TableSchema::FieldIndex(const std::string& name) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (strcasecmp(fields[i].name.c_str(), name.c_str()) == 0) return static_cast<int>(i);
    return -1;
}

const IndexDef* TableSchema::FindIndex(const std::string& name) const {
    for (const auto& index : indexes)
        if (index.name == name) return &index;
    return nullptr;
}

const IndexDef* TableSchema::PrimaryIndex() const { return FindIndex(""); }

}  // namespace orvel::store
