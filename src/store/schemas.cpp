/*
 * Builds the table schemas the program uses and the chart's filter text. Each schema function
 * returns a fresh TableSchema with fields in column order and index definitions, where an empty
 * index name marks the primary index. The chart schema grows with its user version.
 * ChartFilterExpression produces text in the grammar CompiledFilter::Parse reads.
 */
#include "store/schemas.h"

#include "util/format.h"

namespace orvel::store {

FieldDef TipoColumn() { return {"Tipo", FieldType::Smallint, 0, false, "Tipo da Conta: 1=ANS;2=UnBR", "0"}; }
FieldDef ClassAnteriorColumn() {
    return {"ClassAnterior", FieldType::String, 30, false, "Classificação anterior da Conta", ""};
}
FieldDef StatusColumn() { return {"Status", FieldType::Smallint, 0, false, "Status da Conta: 0=Normal;1=Oculta", "0"}; }

TableSchema PlanoContasSchema(TableVersion version) {
    TableSchema schema;
    schema.fields = {
        {"Codigo", FieldType::Integer, 0, false, "", ""},
        {"Classificacao", FieldType::String, 30, true, "", ""},
        {"Nome", FieldType::String, 100, true, "", ""},
        {"Analitica", FieldType::Boolean, 0, false, "", ""},
        {"Natureza", FieldType::String, 1, false, "", ""},
        {"Sintetica", FieldType::String, 30, false, "", ""},
        {"Nivel", FieldType::Smallint, 0, false, "", ""},
        {"Funcao", FieldType::Memo, 0, false, "", ""},
        {"Funcionamento", FieldType::Memo, 0, false, "", ""},
        {"Observacao", FieldType::Memo, 0, false, "", ""},
        {"Funcao2", FieldType::Memo, 0, false, "", ""},
        {"Funcionamento2", FieldType::Memo, 0, false, "", ""},
        {"Observacao2", FieldType::Memo, 0, false, "", ""},
        {"Funcao3", FieldType::Memo, 0, false, "", ""},
        {"Funcionamento3", FieldType::Memo, 0, false, "", ""},
        {"Observacao3", FieldType::Memo, 0, false, "", ""},
        {"Anotacao", FieldType::Memo, 0, false, "", ""},
    };
    // Versions compare major first, then minor: for 4.0, atLeast(3.1) and atLeast(4.0) hold but
    // atLeast(4.1) does not, giving the 17 base columns plus Tipo and ClassAnterior.
    auto atLeast = [&](TableVersion v) {
        return version.major > v.major || (version.major == v.major && version.minor >= v.minor);
    };
    // Later versions only append, so the field index of every earlier column stays the same.
    if (atLeast(kChartVersion31)) schema.fields.push_back(TipoColumn());
    if (atLeast(kChartVersion40)) schema.fields.push_back(ClassAnteriorColumn());
    if (atLeast(kChartVersion41)) schema.fields.push_back(StatusColumn());
    // The empty-named entry is the unique primary index on Codigo; the other three ignore case.
    schema.indexes = {
        {"", {"Codigo"}, true, false},
        {kIndexClassificacao, {"Classificacao"}, false, true},
        {kIndexNome, {"Nome"}, false, true},
        {kIndexUltimoNivel, {"Sintetica", "Nivel", "Nome"}, false, true},
    };
    return schema;
}

TableSchema AuxiliarSchema() {
    TableSchema schema;
    schema.fields = {
        {"Codigo", FieldType::Integer, 0, false, "", ""},
        {"Anotacao", FieldType::Memo, 0, false, "", ""},
    };
    schema.indexes = {{"", {"Codigo"}, true, false}};
    return schema;
}

TableSchema EmpresaSchema() {
    TableSchema schema;
    schema.fields = {
        {"Codigo", FieldType::String, 8, false, "", ""},
        {"Razao", FieldType::String, 55, false, "", ""},
        {"Fantasia", FieldType::String, 30, false, "", ""},
        {"Email", FieldType::String, 50, false, "", ""},
        {"Descricao", FieldType::Memo, 0, false, "", ""},
    };
    schema.indexes = {{"", {"Codigo"}, true, false}};
    return schema;
}

TableSchema PlanoSchema() {
    TableSchema schema;
    schema.fields = {
        {"Codigo", FieldType::Integer, 0, false, "", ""},
        {"Nome", FieldType::String, 100, false, "", ""},
        {"Analitica", FieldType::Boolean, 0, false, "", ""},
        {"Natureza", FieldType::String, 1, false, "", ""},
        {"Excluido", FieldType::Boolean, 0, false, "", ""},
        {"DtInclusao", FieldType::DateTime, 0, false, "", ""},
        {"DtAlteracao", FieldType::DateTime, 0, false, "", ""},
        {"DtExclusao", FieldType::DateTime, 0, false, "", ""},
        {"Classificacao", FieldType::String, 30, false, "", ""},
        {"Sintetica", FieldType::String, 30, false, "", ""},
        {"Nivel", FieldType::Smallint, 0, false, "", ""},
        {"Tipo", FieldType::Integer, 0, false, "", ""},
    };
    // No entry here has an empty name, so PrimaryIndex finds none for this schema; its
    // classification index is case-sensitive, unlike the chart's.
    schema.indexes = {
        {kIndexUltimoNivel, {"Sintetica", "Nivel", "Nome"}, false, true},
        {kIndexNome, {"Nome"}, false, true},
        {kIndexClassificacao, {"Classificacao"}, false, false},
    };
    return schema;
}

const char* ChartOrderIndex(int order) {
    static const char* const kIndexes[] = {kIndexClassificacao, kIndexNome, kIndexUltimoNivel};
    // Orders 1 to 3 map to classification, name and last level; 0, 4 or a negative number give
    // nullptr.
    return order >= 1 && order <= 3 ? kIndexes[order - 1] : nullptr;
}

std::string ChartFilterExpression(int levelFilter, int maxLevel, const std::string& branch, bool showHidden) {
    std::string expression;
    // The connector goes only between clauses, so one clause has none and no clause gives empty
    // text.
    auto add = [&](const std::string& clause) {
        if (!expression.empty()) expression += " and ";
        expression += clause;
    };
    // At the deepest level no level clause is needed.
    if (levelFilter < maxLevel) add(Format("(Nivel<=%d)", levelFilter));
    // The bounds rely on byte order. With branch "31", "311" and "31.2" lie in ["31", "31A")
    // because '1' and '.' sort below 'A', while "32" and "3" fall outside.
    if (!branch.empty()) add(Format("(Classificacao>='%s') and (Classificacao<'%sA')", branch, branch));
    // Example: levelFilter 3, maxLevel 5, branch "31", showHidden false gives "(Nivel<=3) and
    // (Classificacao>='31') and (Classificacao<'31A') and Status<>1". A null Status passes
    // Status<>1, since null compares below 1.
    if (!showHidden) add(Format("Status<>%d", 1));
    return expression;
}

}  // namespace orvel::store
