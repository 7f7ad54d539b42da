#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <string>

namespace orvel::store {
class DataSet;
}

namespace orvel::browse {

// The grid's incremental search: each character typed in the grid moves the
// table to the nearest record of its current index for the text typed so
// far. A letter typed first puts the grid in name order, a digit typed first
// in name order puts it in classification order.
class IncrementalSearch {
public:
    // setOrder: the ordering operation (1 classification, 2 name, 3 last
    // level; 4 none of them, which it ignores). showStatus: writes the bottom
    // status bar.
    IncrementalSearch(store::DataSet& table, std::function<bool(int)> setOrder,
                      std::function<void(const QString&)> showStatus);

    // grdPlanoKeyPress: one character received by the grid (27 Esc, 8
    // Backspace, 32 up printable).
    void KeyPress(char32_t key);
    // The search part of grdPlanoExit: ends a running search.
    void Exit();

    bool Searching() const { return searching_; }
    const std::string& Text() const { return text_; }

    // The position of the table's current order among the three orders (1
    // to 3), or 4 when it is none of them.
    static int OrderPosition(const store::DataSet& table);

private:
    void End();

    store::DataSet& table_;
    std::function<bool(int)> setOrder_;
    std::function<void(const QString&)> showStatus_;
    bool searching_ = false;
    std::string text_;  // UTF-8
};

// Feeds the characters a grid receives to an incremental search (the grid's
// exit ends it). The characters the search uses are not passed on to the
// grid, whose own keyboard search would move it elsewhere. Keys with Ctrl,
// Alt or Meta are commands, and Backspace without a running search is no
// search key: those go on to the grid and the window.
class IncrementalSearchFilter : public QObject {
    Q_OBJECT
public:
    IncrementalSearchFilter(IncrementalSearch& search, QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IncrementalSearch& search_;
};

}  // namespace orvel::browse
