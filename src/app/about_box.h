#pragma once
#include <QDialog>

namespace orvel::app {

// The about box: the product name, the program's version text, what the
// program is for and how to reach its maker.
class TDlgSobre : public QDialog {
    Q_OBJECT
public:
    explicit TDlgSobre(QWidget* parent = nullptr);
};

void ShowAboutBox(QWidget* parent);

}  // namespace orvel::app
