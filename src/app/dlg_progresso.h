#pragma once
#include <QProgressBar>
#include <QWidget>

class QLabel;

namespace orvel::app {

// A progress bar that behaves as the program's loops expect: positions are
// clamped to 0..maximum (Qt ignores a value outside the range), a new maximum
// keeps the position when it still fits (Qt resets it), and a maximum of 0
// shows an empty bar (Qt shows a busy indicator).
class ClampedProgressBar : public QProgressBar {
public:
    explicit ClampedProgressBar(QWidget* parent = nullptr);
    void SetMaximum(int maximum);
    void SetPosition(long long position);
    void Step(int delta) { SetPosition(static_cast<long long>(value()) + delta); }
    int Maximum() const { return maximum_; }

private:
    int maximum_ = 100;
};

// The one progress window of the program: a line of text and a bar for the
// whole operation and, optionally, a second line and bar for a sub-step. It is
// never modal: the caller keeps running its loop, so the operations that
// change what the person reads process pending events at once to repaint.
// The program reaches it through the UserInterface (QtUserInterface owns it).
class TDlgProgresso : public QWidget {
    Q_OBJECT
public:
    // Client heights without and with the detail line: the window is 116
    // and 144 pixels high, of which its title bar and borders take 27. The
    // width is fixed.
    static constexpr int kHeight = 89;
    static constexpr int kHeightWithDetail = 117;
    static constexpr int kWidth = 401;

    explicit TDlgProgresso(QWidget* parent = nullptr);

    // caption: the operation's name after the application title; none gives
    // "Atualização de Versão".
    void ShowProgress(const QString& text, int maximum, const QString* caption = nullptr);
    void StepProgress(int delta = 1);
    void SetProgressPosition(int position, const QString* text = nullptr);
    void HideProgress();
    void ShowProgressDetail(const QString& text, int maximum, bool reset);
    void StepProgressDetail(int delta = 1);
    void SetProgressDetail(int position, const QString* text = nullptr);
    void HideProgressDetail();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SetMainText(const QString& text);

    QLabel* lblAcao;
    ClampedProgressBar* ProgressBar1;
    QLabel* lblDetail;
    ClampedProgressBar* pbrDetail;
};

}  // namespace orvel::app
