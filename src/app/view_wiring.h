#pragma once
#include <QObject>

namespace orvel::browse {
class ChartView;
class RecordPages;
}  // namespace orvel::browse

namespace orvel::app {

class TFormPrincipal;

// The chart view in the main window: fills the record pages, puts the chart
// view (row change, orders, filters, synthetics panel) on the window's grid,
// menus and commands, and follows the start-up signals (level menus, filters
// reset, record pages prepared). Both pieces are the window's children, so
// the other wirings find them with findChild.
class ViewWiring final : public QObject {
    Q_OBJECT
public:
    explicit ViewWiring(TFormPrincipal& form);
    ~ViewWiring() override;

    browse::ChartView& view() { return *view_; }
    browse::RecordPages& pages() { return *pages_; }

    // Lets the data-aware controls and the grid go of the window's data
    // sources, gives the chart's after-scroll event back and unhooks the
    // record pages from the window: the window calls it in its destructor,
    // while its members still exist.
    void Unbind();

private:
    void WireCommands();
    void WireStartUp();

    TFormPrincipal& form_;
    browse::RecordPages* pages_;
    browse::ChartView* view_;
};

}  // namespace orvel::app
