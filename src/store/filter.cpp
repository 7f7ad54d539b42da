/*
 * Compiles a filter text against a table schema and tests stored rows with it. Parser walks the
 * text once with a cursor and turns each "field operator literal" term into a Condition holding
 * the field's index, the operator and the literal as a Value. Parentheses only group, and "and" is
 * the only connective, so every term lands in one flat list. Matches compares a row's stored field
 * with each literal through CompareWithLiteral and accepts the row only when every condition
 * holds. The Parser keeps references to the text and schema, so it lives only inside Parse.
 */
#include "store/filter.h"

#include <cctype>
#include <strings.h>

#include "store/table_data.h"
#include "util/errors.h"
#include "util/format.h"

namespace orvel::store {

namespace {

class Parser {
public:
    Parser(const std::string& text, const TableSchema& schema) : text_(text), schema_(schema) {}

    // Blank or empty text yields no conditions, so the filter matches every row. Anything left
    // after the last term fails: "Status<>1 or Nivel<3" stops before "or" and raises.
    std::vector<CompiledFilter::Condition> Run() {
        std::vector<CompiledFilter::Condition> out;
        SkipBlanks();
        if (pos_ == text_.size()) return out;
        ParseConjunction(out);
        SkipBlanks();
        if (pos_ != text_.size()) Fail();
        return out;
    }

private:
    // Terms inside parentheses append to the same vector, so "(A=1) and ((B=2) and C=3)" yields
    // three conditions in text order.
    void ParseConjunction(std::vector<CompiledFilter::Condition>& out) {
        ParseTerm(out);
        for (;;) {
            SkipBlanks();
            if (!AcceptWord("and")) return;
            ParseTerm(out);
        }
    }

    void ParseTerm(std::vector<CompiledFilter::Condition>& out) {
        SkipBlanks();
        if (Accept('(')) {
            ParseConjunction(out);
            SkipBlanks();
            if (!Accept(')')) Fail();
            return;
        }
        CompiledFilter::Condition condition;
        std::string name = ParseIdentifier();
        condition.field = schema_.FieldIndex(name);
        // Field names are looked up ignoring case; an unknown name raises an error quoting both
        // the name and the whole filter.
        if (condition.field < 0) throw Error(Format("Campo \"%s\" não encontrado no filtro \"%s\".", name, text_));
        SkipBlanks();
        condition.op = ParseOperator();
        SkipBlanks();
        condition.literal = ParseLiteral();
        out.push_back(std::move(condition));
    }

    // An identifier is letters, digits and underscores; an empty one, as in a term starting with
    // "=" or a quote, fails.
    std::string ParseIdentifier() {
        size_t start = pos_;
        while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) ++pos_;
        if (start == pos_) Fail();
        return text_.substr(start, pos_ - start);
    }

    // Two-character operators are tried first so ">=" is not read as ">" followed by a literal
    // starting with "="; forms such as "=<" or "!=" fail.
    CompiledFilter::Op ParseOperator() {
        using Op = CompiledFilter::Op;
        if (Accept("<>")) return Op::NotEqual;
        if (Accept(">=")) return Op::GreaterEqual;
        if (Accept("<=")) return Op::LessEqual;
        if (Accept("=")) return Op::Equal;
        if (Accept(">")) return Op::Greater;
        if (Accept("<")) return Op::Less;
        Fail();
    }

    // Inside quotes a doubled quote stands for one: 'it''s' gives it's. An unterminated quote
    // fails.
    Value ParseLiteral() {
        if (Accept('\'')) {
            std::string s;
            for (;;) {
                if (pos_ >= text_.size()) Fail();
                char c = text_[pos_++];
                if (c == '\'') {
                    if (pos_ < text_.size() && text_[pos_] == '\'') {
                        s += '\'';
                        ++pos_;
                        continue;
                    }
                    break;
                }
                s += c;
            }
            // An empty quoted literal becomes null, so Campo='' compares equal only to null
            // fields.
            return s.empty() ? Value{} : Value{s};
        }
        // Unquoted literals are integers with an optional sign. "-" alone fails, and "1.5" reads 1
        // and leaves ".5", which Run rejects as trailing text.
        size_t start = pos_;
        if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (start == pos_ || (pos_ == start + 1 && !std::isdigit(static_cast<unsigned char>(text_[start])))) Fail();
        return Value{static_cast<int64_t>(std::stoll(text_.substr(start, pos_ - start)))};
    }

    void SkipBlanks() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    bool Accept(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool Accept(const char* s) {
        size_t n = std::char_traits<char>::length(s);
        if (text_.compare(pos_, n, s) == 0) {
            pos_ += n;
            return true;
        }
        return false;
    }
    // The word must not run into a letter or digit: in "Nivel<3 andX=1" the "andX" is not taken as
    // "and", so the text fails.
    bool AcceptWord(const char* word) {
        size_t n = std::char_traits<char>::length(word);
        if (pos_ + n <= text_.size() && strncasecmp(text_.c_str() + pos_, word, n) == 0 &&
            (pos_ + n == text_.size() || !std::isalnum(static_cast<unsigned char>(text_[pos_ + n])))) {
            pos_ += n;
            return true;
        }
        return false;
    }
    [[noreturn]] void Fail() { throw Error(Format("Expressão de filtro inválida: %s", text_)); }

    // Borrowed references: the text and schema must outlive the parser, which Parse ensures by
    // using a temporary.
    const std::string& text_;
    const TableSchema& schema_;
    size_t pos_ = 0;
};

// -1, 0, 1; a null side is below everything and equal only to null.
int CompareWithLiteral(const TableData& data, uint32_t slot, int field, const Value& literal) {
    bool fieldNull = data.IsNull(slot, field);
    bool literalNull = IsNull(literal);
    // Example: a null Status against literal 1 gives -1, so "Status<>1" keeps the row and
    // "Status=0" drops it.
    if (fieldNull || literalNull) return fieldNull == literalNull ? 0 : (fieldNull ? -1 : 1);
    FieldType type = data.schema().fields[static_cast<size_t>(field)].type;
    switch (type) {
        case FieldType::String:
        case FieldType::Memo: {
            // Text columns compare bytewise and case-sensitively with the literal's text form, so
            // an integer literal 1 against a String column compares with "1".
            std::string literalText = ValueToText(literal);
            std::string_view text = data.Text(slot, field);
            int c = text.compare(literalText);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        case FieldType::Float:
        case FieldType::DateTime: {
            double v = data.Real(slot, field);
            // For real columns an integer literal widens to double and a quoted one is parsed as a
            // number.
            double l = std::holds_alternative<int64_t>(literal) ? static_cast<double>(std::get<int64_t>(literal))
                                                                 : std::stod(ValueToText(literal));
            return v < l ? -1 : (v > l ? 1 : 0);
        }
        // Integer, Smallint and Boolean columns reach here. A quoted literal must read as an
        // integer: Nivel<='3' compares with 3, and 'x' raises an error while matching, not while
        // parsing.
        default: {
            int64_t v = data.Int(slot, field);
            int64_t l = 0;
            if (auto* i = std::get_if<int64_t>(&literal)) {
                l = *i;
            } else {
                try {
                    l = std::stoll(ValueToText(literal));
                } catch (...) {
                    throw Error(Format("Expressão de filtro inválida: '%s' não é um número", ValueToText(literal)));
                }
            }
            return v < l ? -1 : (v > l ? 1 : 0);
        }
    }
}

}  // namespace

CompiledFilter CompiledFilter::Parse(const std::string& text, const TableSchema& schema) {
    CompiledFilter filter;
    filter.conditions_ = Parser(text, schema).Run();
    return filter;
}

bool CompiledFilter::Matches(const TableData& data, uint32_t slot) const {
    // Conditions are tested in order and the first failing one ends the test; an empty list
    // matches.
    for (const auto& c : conditions_) {
        int cmp = CompareWithLiteral(data, slot, c.field, c.literal);
        bool ok = false;
        switch (c.op) {
            case Op::Equal: ok = cmp == 0; break;
            case Op::NotEqual: ok = cmp != 0; break;
            case Op::Greater: ok = cmp > 0; break;
            case Op::GreaterEqual: ok = cmp >= 0; break;
            case Op::Less: ok = cmp < 0; break;
            case Op::LessEqual: ok = cmp <= 0; break;
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace orvel::store
