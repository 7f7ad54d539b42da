/*
 * Checks the text export of the chart and of any table: the exact bytes of each format in
 * Windows-1252, the column widths taken from the field types, the fields offered for export, and
 * how the destination file is made, replaced or refused. ExportText writes the records of a
 * DataSet to an AnsiTextFile, following the table's current index and filter. Each test closes the
 * file and then reads it back byte for byte. A full disk or a destination that cannot be made ends
 * in an Error whose message is checked. After a full disk, the table is left on the record it was
 * on and its controls are enabled again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "common/browse_fixture.h"
#include "common/scripted_ui.h"
#include "common/temp_folder.h"
#include "exchange/chart_walk.h"
#include "exchange/text_export.h"
#include "exchange/text_file.h"
#include "store/database.h"
#include "store/schemas.h"
#include "util/errors.h"

using namespace orvel;
using namespace orvel::exchange;
namespace fixture = orvel::testing;

namespace {

// Bytes as the file holds them (Windows-1252), padded with spaces on the right.
std::string Pad(const std::string& bytes, size_t width) { return bytes + std::string(width - bytes.size(), ' '); }

// CAIXA is the only analytic account and the only one with a two-line Funcao2 memo. 1.2 is the
// account that the Status<>1 filter hides. Złoty has a character with no Windows-1252 byte, so it
// comes out as "?" in every export.
std::vector<fixture::ChartAccount> ExportChart() {
    return {
        {1, "1", "ATIVO", 1},
        {2, "11", "CAIXA", 2, true, 1, 0, {{"Funcao2", "Linha 1\r\nLinha 2"}}},
        {3, "12", "Previdência €", 2, false, 0, 1},
        {4, "2", "Złoty", 1, false, 0, 0, {{"Funcao", "x"}}},
    };
}

// One export to check. The fields are looked up by name and written in the listed order.
// Default-built options give fixed width with a title line (see the first case). An empty filter
// leaves the chart unfiltered.
struct ExportCase {
    const char* name;
    std::vector<std::string> fields;  // field names, in export order
    TextExportOptions options;
    std::string expected;             // the file's bytes
    const char* index = store::kIndexClassificacao;
    const char* filter = "";
};

// The options in order are the format, the separator, the qualifier (empty for none), and whether
// a title line comes first.
TextExportOptions Delimited(const char* separator, const char* qualifier, bool titles) {
    return {TextFormat::Delimited, separator, qualifier, titles};
}

TEST(TextExport, WritesWhatTheChartShowsByteForByte) {
    // The names as the file holds them. The third keeps every character. The fourth has its one
    // character outside Windows-1252 written as "?".
    const std::string nome[] = {"ATIVO", "CAIXA", "Previd\xEAncia \x80", "Z?oty"};
    // In fixed width each column takes the field's export width: 30 for classifications, 100 for
    // Nome, 10 for Nivel and memos, 1 for yes/no. A title or memo longer than its column is cut.
    // For example, "Linha 1\r\nLinha 2" keeps only its first 10 bytes, so its line break stays
    // inside the record. In the delimited cases the chart's Nivel is quoted, unlike the
    // IntegerField of GenericTable below.
    const ExportCase cases[] = {
        {"fixed: names, levels and yes/no in their columns, the title cut to one character",
         {"Nome", "Nivel", "Analitica"},
         {},
         Pad("Nome", 100) + Pad("N\xEDvel", 10) + "A\r\n" +                      //
             Pad(nome[0], 100) + Pad("1", 10) + "N\r\n" +                         //
             Pad(nome[1], 100) + Pad("2", 10) + "S\r\n" +                         //
             Pad(nome[2], 100) + Pad("2", 10) + "N\r\n" +                         //
             Pad(nome[3], 100) + Pad("1", 10) + "N\r\n"},
        {"fixed: masked classifications, memos cut to their column of 10, a long title cut",
         {"Classificacao", "Funcao2", "ClassificacaoSemMascara"},
         {TextFormat::FixedWidth, ",", "\"", true},
         Pad("Classifica\xE7\xE3o", 30) + "Coment\xE1rio" + Pad("Classifica\xE7\xE3o Sem M\xE1scara", 30) + "\r\n" +
             Pad("1", 30) + Pad("", 10) + Pad("1", 30) + "\r\n" +                    //
             Pad("1.1", 30) + "Linha 1\r\nL" + Pad("11", 30) + "\r\n" +              //
             Pad("1.2", 30) + Pad("", 10) + Pad("12", 30) + "\r\n" +                 //
             Pad("2", 30) + Pad("", 10) + Pad("2", 30) + "\r\n"},
        {"delimited, semicolon and double quotes: small integers quoted too, no title",
         {"Nome", "Natureza", "Nivel"},
         Delimited(";", "\"", false),
         "\"ATIVO\";\"D\";\"1\"\r\n\"CAIXA\";\"D\";\"2\"\r\n\"" + nome[2] + "\";\"D\";\"2\"\r\n\"" + nome[3] +
             "\";\"D\";\"1\"\r\n"},
        {"delimited, comma and apostrophes, with titles",
         {"Nivel", "Nome"},
         Delimited(",", "'", true),
         "'N\xEDvel','Nome'\r\n'1','ATIVO'\r\n'2','CAIXA'\r\n'2','" + nome[2] + "'\r\n'1','" + nome[3] + "'\r\n"},
        {"delimited without qualifier: an empty first cell still leaves its separator",
         {"Funcao", "Natureza"},
         Delimited(";", "", false),
         ";D\r\n;D\r\n;D\r\nx;D\r\n"},
        {"delimited with tabs: a memo's line breaks spread the record over lines",
         {"Classificacao", "Funcao2"},
         Delimited("\t", "\"", false),
         "\"1\"\t\"\"\r\n\"1.1\"\t\"Linha 1\r\nLinha 2\"\r\n\"1.2\"\t\"\"\r\n\"2\"\t\"\"\r\n"},
        {"spaces between cells", {"Classificacao", "Natureza"}, Delimited(" ", "", true),
         "Classifica\xE7\xE3o Natureza\r\n1 D\r\n1.1 D\r\n1.2 D\r\n2 D\r\n"},
        {"no field ticked: an empty file, titles or not", {}, {}, ""},
        {"the current order and filter: by name, hidden accounts left out",
         {"Nome"},
         Delimited(",", "", false),
         "ATIVO\r\nCAIXA\r\n" + nome[3] + "\r\n",
         store::kIndexNome,
         "Status<>1"},
    };
    // The edit mask makes the masked classifications of the second case, so 11 is written as 1.1.
    fixture::BrowseCompany company(ExportChart(), "0.0.0.0.00.0.0", {});
    store::DataSet& chart = company.store.tblPlano;
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own index and filter, so one case's settings never carry into the
        // next. Filtering is switched on only when the filter string is not empty.
        chart.SetIndexName(c.index);
        chart.SetFilter(c.filter);
        chart.SetFiltered(*c.filter != 0);
        std::vector<store::Field*> fields;
        for (const std::string& name : c.fields) fields.push_back(chart.FieldByName(name));
        const std::string path = (company.base / "saida.txt").string();
        // Every case writes to the same path, so each AnsiTextFile replaces the file the previous
        // case wrote. Close comes before the read so that all that was written is in the file.
        AnsiTextFile file(path);
        const TextExportResult result = ExportText(chart, fields, c.options, file);
        file.Close();
        EXPECT_EQ(fixture::ReadTextFile(path), c.expected);
        EXPECT_FALSE(result.interrupted);
        // The records counted equal RecordCount under the current filter: 3 in the last case and 4
        // in the others, even when no field is exported.
        EXPECT_EQ(result.records, chart.RecordCount());
    }
}

// Only Złoty has a character outside Windows-1252, so one character is replaced. The message is
// empty for zero and switches from singular to plural between one and three.
TEST(TextExport, ReplacedCharactersAreCountedAndNamed) {
    fixture::BrowseCompany company(ExportChart(), "0.0.0.0.00.0.0", {});
    const std::string path = (company.base / "saida.txt").string();
    AnsiTextFile file(path);
    ExportText(company.store.tblPlano, {company.store.tblPlanoNome}, Delimited(",", "", false), file);
    file.Close();
    EXPECT_EQ(file.ReplacedCharacters(), 1u);
    EXPECT_EQ(ReplacedCharactersMessage(0), "");
    EXPECT_EQ(ReplacedCharactersMessage(1),
              "1 caractere sem representação no padrão Windows-1252 foi gravado como \"?\" no arquivo exportado.");
    EXPECT_EQ(ReplacedCharactersMessage(3),
              "3 caracteres sem representação no padrão Windows-1252 foram gravados como \"?\" no arquivo exportado.");
}

// A table in memory with the kinds of field the general rule tells apart.
struct GenericTable {
    fixture::ScriptedUserInterface ui;
    store::DataSet table;
    store::IntegerField* numero;
    store::StringField* sigla;
    store::BooleanField* ativo;
    store::FloatField* valor;

    // The schema creates the in-memory "Generico" table, and AddField binds the fields to its
    // columns. Both name the same four columns, with Sigla sized 3 in each. Rows are appended
    // after Open, and First leaves the cursor on the first row.
    explicit GenericTable(const std::vector<std::vector<store::Value>>& rows) {
        store::TableSchema schema;
        for (const auto& [name, type, size] : {std::tuple{"Numero", store::FieldType::Integer, 0},
                                               std::tuple{"Sigla", store::FieldType::String, 3},
                                               std::tuple{"Ativo", store::FieldType::Boolean, 0},
                                               std::tuple{"Valor", store::FieldType::Float, 0}}) {
            store::FieldDef column;
            column.name = name;
            column.type = type;
            column.size = size;
            schema.fields.push_back(column);
        }
        table.Name = "tblGenerico";
        table.SetDatabase(&store::Database::Memory());
        table.SetTableName("Generico");
        numero = table.AddField<store::IntegerField>("Numero");
        sigla = table.AddField<store::StringField>("Sigla", 3);
        ativo = table.AddField<store::BooleanField>("Ativo");
        valor = table.AddField<store::FloatField>("Valor");
        store::Database::Memory().CreateMemoryTable("Generico", schema);
        table.Open();
        for (const auto& row : rows) table.AppendRecord(row);
        table.First();
    }
    // Closes before deleting, so the memory table is not removed while it is open. This leaves
    // "Generico" free for the next test's GenericTable.
    ~GenericTable() {
        table.Close();
        store::Database::Memory().DeleteMemoryTable("Generico");
    }
    // The export order of every line built from this table.
    std::vector<store::Field*> Fields() { return {numero, sigla, ativo, valor}; }
};

TEST(TextExport, WidthsAndIntegersFollowTheFieldTypes) {
    using store::Value;
    GenericTable generic({{Value{int64_t{42}}, Value{std::string("ABCD")}, Value{true}, Value{1.5}},
                          {Value{int64_t{-2147483648LL}}, Value{}, Value{false}, Value{}}});
    // A string field's width is its size. A boolean's width is its longest display text, "False"
    // by default and 3 for "Sim;Não". Integers and floats take 10 unless a display width is set.
    EXPECT_EQ(ExportWidth(*generic.sigla), 3);
    EXPECT_EQ(ExportWidth(*generic.ativo), 5);  // "False"
    EXPECT_EQ(ExportWidth(*generic.numero), 10);
    EXPECT_EQ(ExportWidth(*generic.valor), 10);
    generic.ativo->SetDisplayValues("Sim;Não");
    EXPECT_EQ(ExportWidth(*generic.ativo), 3);
    generic.valor->SetDisplayWidth(4);
    EXPECT_EQ(ExportWidth(*generic.valor), 4);

    // The field's size cuts what is stored ("ABC"); zeros fill an integer on
    // the left, and one too long keeps its last digits.
    LineBuilder fixed(generic.Fields(), {});
    // Titles are cut to the widths: 10 for Numero, 3 for Sigla, 3 for Ativo once the display
    // values are set, and 4 for Valor once its display width is 4.
    EXPECT_EQ(fixed.TitleLine(), "Numero    SigAtiValo");
    // 42 is zero-filled to 10 digits, "ABCD" is stored as "ABC", and 1.5 is padded to 4
    // characters.
    EXPECT_EQ(fixed.RecordLine(), "0000000042ABCSim1.5 ");
    generic.table.Next();
    // -2147483648 has 11 characters for a width of 10, so its last 10 digits are kept and the sign
    // is lost. The empty string and float become 3 and 4 spaces.
    EXPECT_EQ(fixed.RecordLine(), "2147483648   Não    ");

    // Delimited: the integer alone, every other cell between qualifiers,
    // titles included.
    generic.table.First();
    LineBuilder delimited(generic.Fields(), Delimited(";", "\"", true));
    EXPECT_EQ(delimited.TitleLine(), "\"Numero\";\"Sigla\";\"Ativo\";\"Valor\"");
    EXPECT_EQ(delimited.RecordLine(), "42;\"ABC\";\"Sim\";\"1.5\"");
    generic.table.Next();
    // Empty cells keep their qualifiers, while the integer stays bare, sign included.
    EXPECT_EQ(delimited.RecordLine(), "-2147483648;\"\";\"Não\";\"\"");
}

// All 20 visible fields are offered, with labels in field order.
TEST(TextExport, OnlyVisibleFieldsAreOfferedInFieldOrder) {
    fixture::BrowseCompany company(ExportChart(), "0.0.0.0.00.0.0", {});
    std::vector<std::string> labels;
    for (const store::Field* field : ExportableFields(company.store.tblPlano)) labels.push_back(field->DisplayLabel());
    const std::vector<std::string> expected = {
        "Classificação", "Classificação Sem Máscara", "Nome", "Analítica", "Natureza", "Sintética",
        "Sintética Sem Máscara", "Nível", "Função", "Funcionamento", "Observação", "Comentário Dodoza Brasil",
        "Exemplo Dodoza Brasil", "Legislação Dodoza Brasil", "Comentário Vurarezev", "Exemplo Vurarezev",
        "Legislação Vurarezev", "Tipo", "Class.Anterior", "Status"};
    EXPECT_EQ(labels, expected);
    // The chart's columns for fixed width.
    std::vector<int> widths;
    for (const store::Field* field : ExportableFields(company.store.tblPlano)) widths.push_back(ExportWidth(*field));
    // Classifications and Class.Anterior take 30, Nome takes 100, Analitica and Natureza take 1,
    // and every other field takes 10.
    EXPECT_EQ(widths, (std::vector<int>{30, 30, 100, 1, 1, 30, 30, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 30, 10}));
}

// A walk that writes more than the file gathers at once, onto a full disk.
TEST(TextExport, AFullDiskEndsTheExportKeepingTheRecordAndTheControls) {
    using store::Value;
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < 30000; ++i) rows.push_back({Value{int64_t{i}}, Value{std::string("ABC")}, Value{true}, Value{}});
    GenericTable generic(rows);
    // From the first row, MoveBy(7) leaves the cursor on the row whose Numero is 7, which must be
    // the current row again after the failure.
    generic.table.MoveBy(7);
    // /dev/full accepts the open but fails every write for lack of space.
    AnsiTextFile file("/dev/full");
    try {
        ExportText(generic.table, generic.Fields(), {}, file);
        file.Close();
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(),
                     "Não foi possível gravar o arquivo \"/dev/full\": disco cheio. O que já havia sido gravado foi "
                     "mantido no arquivo.");
    }
    // The error leaves the table on the record it was on and its controls enabled.
    EXPECT_EQ(generic.numero->AsInteger(), 7);
    EXPECT_FALSE(generic.table.ControlsDisabled());
}

// An empty path and a bare file name both expect the same message. A path below an ordinary file
// and a path naming a folder each have their own message.
TEST(TextFile, DestinationsThatCannotBeCreated) {
    fixture::TempFolder folder;
    fixture::WriteTextFile(folder / "arquivo", "x");
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {"", "Unable to create directory"},
        {"saida.txt", "Unable to create directory"},
        {(folder / "arquivo" / "sub" / "saida.txt").string(),
         "Não foi possível criar o arquivo \"" + (folder / "arquivo" / "sub" / "saida.txt").string() +
             "\": pasta inexistente."},
        {folder.str(), "Não foi possível criar o arquivo \"" + folder.str() + "\": o nome indicado é uma pasta."},
    };
    for (const Case& c : cases) {
        try {
            ForceFileFolder(c.path);
            AnsiTextFile file(c.path);
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

// ForceFileFolder makes the missing folders a and b. The second file is shorter than the first, so
// the exact bytes prove the old file was replaced, not written over in place. Every WriteLine ends
// with CR LF, the empty line included.
TEST(TextFile, MissingFoldersAreMadeAndAnOldFileIsReplaced) {
    fixture::TempFolder folder;
    const std::string path = (folder / "a" / "b" / "saida.txt").string();
    ForceFileFolder(path);
    {
        AnsiTextFile file(path);
        file.WriteLine("uma linha bem mais longa que a próxima");
        file.Close();
    }
    AnsiTextFile file(path);
    file.WriteLine("Ação");
    file.WriteLine("");
    file.Close();
    EXPECT_EQ(fixture::ReadTextFile(path), "A\xE7\xE3o\r\n\r\n");
}

}  // namespace
