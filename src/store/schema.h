#pragma once
#include <optional>
#include <string>
#include <vector>

#include "store/value.h"

namespace orvel::store {

enum class FieldType {
    Integer,   // 32-bit signed
    Smallint,  // 16-bit signed
    String,    // text of at most Size characters
    Boolean,
    Memo,      // text without limit, read on demand
    Float,
    DateTime,  // days since 1899-12-30 with the time as fraction
};

const char* FieldTypeName(FieldType type);
std::optional<FieldType> FieldTypeFromName(const std::string& name);
bool IsMemo(FieldType type);

struct FieldDef {
    std::string name;
    FieldType type = FieldType::String;
    int size = 0;  // characters, for String
    bool required = false;
    std::string description;
    std::string defaultValue;  // as text; empty: none
};

struct IndexDef {
    std::string name;  // empty: the primary index
    std::vector<std::string> fields;
    bool unique = false;
    bool caseInsensitive = false;
    bool IsPrimary() const { return name.empty(); }
};

struct TableSchema {
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;

    int FieldIndex(const std::string& name) const;  // -1 when absent (names compared ignoring case)
    const IndexDef* FindIndex(const std::string& name) const;
    const IndexDef* PrimaryIndex() const;
};

// The table's user version (the schema version the program keeps) and
// settings stored with it.
struct TableVersion {
    int major = 0;
    int minor = 0;
    bool operator==(const TableVersion&) const = default;
};

inline constexpr int kLanguagePortugueseBrazil = 1046;

}  // namespace orvel::store
