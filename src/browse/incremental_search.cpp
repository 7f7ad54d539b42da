/*
 * Keeps the text of a grid's incremental search and moves the table after each character; the
 * event filter turns the grid's key events into those characters. The first printable character
 * starts the search and picks the order through setOrder. Esc or Exit ends it and clears the
 * status bar. Every other key rewrites the status bar and moves the table: to the first record for
 * empty text, otherwise to the nearest record for the UTF-8 text.
 */
#include "browse/incremental_search.h"

#include <QKeyEvent>

#include "browse/error_boundary.h"
#include "store/dataset.h"
#include "store/schemas.h"
#include "util/text.h"

namespace orvel::browse {

namespace {
// The codes are compared with the code points that KeyPress receives.
constexpr char32_t kEscape = 27;
constexpr char32_t kBackspace = 8;

// The characters the search appends: codes 32 to 254, the control codes of
// 127 to 159 aside.
bool IsPrintable(char32_t c) { return c >= 32 && c <= 254 && !(c >= 127 && c < 160); }

// Removes the last UTF-8 character by stepping back over continuation bytes (10xxxxxx). For "aé"
// stored as 61 C3 A9, last goes from 2 to 1 and erasing there leaves "a". Empty text stays empty.
void RemoveLastCharacter(std::string& text) {
    if (text.empty()) return;
    size_t last = text.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
    text.erase(last);
}
}  // namespace

IncrementalSearch::IncrementalSearch(store::DataSet& table, std::function<bool(int)> setOrder,
                                     std::function<void(const QString&)> showStatus)
    : table_(table), setOrder_(std::move(setOrder)), showStatus_(std::move(showStatus)) {}

// An empty or unknown index name gives 4.
int IncrementalSearch::OrderPosition(const store::DataSet& table) {
    const std::string& index = table.IndexName();
    if (index == store::kIndexClassificacao) return 1;
    if (index == store::kIndexNome) return 2;
    if (index == store::kIndexUltimoNivel) return 3;
    return 4;
}

void IncrementalSearch::End() {
    searching_ = false;
    text_.clear();
}

void IncrementalSearch::KeyPress(char32_t key) {
    // Esc outside a search changes nothing, not even the status bar.
    if (key == kEscape) {
        if (!searching_) return;
        End();
        showStatus_(QString());
        return;
    }
    if (IsPrintable(key)) {
        if (!searching_) {
            searching_ = true;
            // A first letter always switches to name order (2). A first digit keeps the current
            // order unless it is name order, which turns into classification (1). For example, a
            // digit typed in last-level order passes 3, and one typed with no known index passes
            // 4.
            const bool digit = key >= '0' && key <= '9';
            int order = OrderPosition(table_);
            if (!digit)
                order = 2;
            else if (order == 2)
                order = 1;
            setOrder_(order);
        }
        AppendUtf8(text_, key);
    } else if (key == kBackspace) {
        // Other non-printable codes add nothing but still refresh the status bar and the position
        // below.
        RemoveLastCharacter(text_);
    }
    showStatus_(QStringLiteral("Localizando: ") + QString::fromStdString(text_));
    // Backspacing the text to nothing goes back to the first record while the search keeps
    // running.
    if (text_.empty())
        table_.First();
    else
        table_.FindNearest({store::Value{text_}});
}

void IncrementalSearch::Exit() {
    End();
    showStatus_(QString());
}

IncrementalSearchFilter::IncrementalSearchFilter(IncrementalSearch& search, QObject* parent)
    : QObject(parent), search_(search) {}

bool IncrementalSearchFilter::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A combination with Ctrl, Alt or Meta is a command, not a character.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    // With nothing searched, Backspace has nothing to take back.
    if (key->key() == Qt::Key_Backspace && !search_.Searching()) return false;
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return false;  // focus moves, not characters
    default:
        break;
    }
    // The text may hold several characters, or none for keys such as the arrows; those with none
    // go on to the grid.
    const QString text = key->text();
    if (text.isEmpty()) return false;
    bool used = false;
    for (char32_t c : text.toUcs4()) {
        // This is judged before KeyPress runs, because Esc ends the search and Searching() would
        // then answer false.
        const bool ends = c == kEscape && search_.Searching();
        used = used || ends || IsPrintable(c) || c == kBackspace;
        // When a character fails, its error is reported and the characters after it in the same
        // event are dropped.
        if (!Guarded(this, [&] { search_.KeyPress(c); })) break;
    }
    // Answering true keeps the event from the grid.
    return used;
}

}  // namespace orvel::browse
