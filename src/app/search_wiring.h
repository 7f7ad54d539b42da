#pragma once
#include <QObject>
#include <QPointer>
#include <array>

#include "browse/incremental_search.h"

class QWidget;

namespace orvel::store {
class Field;
}

namespace orvel::browse {
class ChartGrid;
class ChartView;
class RecordPages;
class TLXDataSetAction;
}  // namespace orvel::browse

namespace orvel::app {

class TFormPrincipal;

// The four ways of finding an account in the main window: the grid's
// incremental search, "Localizar" (the indexed search, also a double click
// on a label of the record page), "Localizar especial" (the field search
// beside the focused control) and "Localizar Sintética". The window owns it
// and deletes it first in its destructor. The chart view (for the orders) and
// the record pages (for the labels) are the window's children, made before
// this object.
class SearchWiring final : public QObject {
    Q_OBJECT
public:
    explicit SearchWiring(TFormPrincipal& form);
    ~SearchWiring() override;

    void actLocalizarExecute();
    void actLocalizarEspecialExecute();
    void actLocalizarSinteticaExecute();

    browse::IncrementalSearch& Incremental() { return incremental_; }

    // The field of a control, for the field search's preselection: a
    // data-aware control's field (a radio button inside a data-aware group
    // gives the group's), the field of the chart grid's selected column; none
    // for other controls.
    static store::Field* FieldOfControl(QWidget* control);

private:
    bool SetOrder(int order);

    TFormPrincipal& form_;
    QPointer<browse::ChartView> view_;
    // What it hooks into, let go of when it goes (the window deletes it
    // first; should any of them be gone already, it is left alone).
    QPointer<browse::ChartGrid> grid_;
    QPointer<browse::RecordPages> pages_;
    std::array<QPointer<browse::TLXDataSetAction>, 3> actions_;
    browse::IncrementalSearch incremental_;
    browse::IncrementalSearchFilter keys_;
};

}  // namespace orvel::app
