#pragma once
// The regulator's annex to the chart of accounts, saved as plain text: for
// each account group, a table of the account codes it describes and the
// texts "Função", "Funcionamento" and "Observação".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::exchange {

// One description of the annex and the accounts it names.
struct AnnexEntry {
    // The line (from 1) of the "PLANO DE CONTAS" heading that began it; 1
    // for codes met before any heading.
    int line = 1;
    std::vector<std::string> codes;
    // The lines of the three texts, exactly empty lines left out.
    std::vector<std::string> funcao;
    std::vector<std::string> funcionamento;
    std::vector<std::string> observacao;
};

// Reads the annex line by line and yields its entries:
// - a line whose first 15 characters are "PLANO DE CONTAS" (ASCII letters
//   compared in capitals) starts an entry and ends the one before;
// - a line that is "CLASSIFICAÇÃO" once trimmed opens the code table: from
//   the next line on, each line's text between its first and second "|",
//   trimmed, is an account code (not the heading "CÓDIGOS" nor an empty
//   cell; a line without two "|" gives none);
// - "CONCEITUAÇÃO" closes the table and opens the description, where a line
//   holding "FUNÇÃO" opens the function text, one holding "FUNCIONAMENTO" the
//   operation text, and one beginning with "OBSERVA" the remarks (markers in
//   ASCII capitals only: "função" in small letters is text); the marker lines
//   are not kept, and blank lines before a text's first line are dropped.
// An entry's description runs until the next entry starts. Entries that name
// no account are not yielded.
class AnnexReader {
public:
    // The entry this line completes, if any.
    std::optional<AnnexEntry> ReadLine(std::string_view line);
    // At the end of the annex: the last entry, if any.
    std::optional<AnnexEntry> Finish();

private:
    std::optional<AnnexEntry> TakeEntry();
    void ReadDescriptionLine(std::string_view line);

    int lineNumber_ = 0;
    bool codeTable_ = false;
    bool description_ = false;
    bool function_ = false;
    bool operation_ = false;
    bool remarks_ = false;
    AnnexEntry entry_;
};

// The account code of a line of the code table: the text between its first
// and second "|", trimmed; empty when the line has fewer than two.
std::string_view AnnexCodeCell(std::string_view line);

}  // namespace orvel::exchange
