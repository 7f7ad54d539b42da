/*
 * Implements the clamped progress bar and the progress window built from two label-and-bar pairs.
 * The window's calls are made from inside a running operation. ShowProgress sets the caption,
 * resets and sizes the main bar and hides the detail pair before showing the window. The detail
 * calls show or hide the second pair and switch between the two fixed heights. Several steps call
 * processEvents so the window repaints while the caller's loop keeps the event loop busy.
 */
#include "app/dlg_progresso.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui_helpers.h"

namespace orvel::app {

ClampedProgressBar::ClampedProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    // The bar starts with the range 0..100, matching maximum_'s default.
    setRange(0, maximum_);
    setValue(0);
}

void ClampedProgressBar::SetMaximum(int maximum) {
    // A negative maximum is taken as 0.
    maximum_ = std::max(maximum, 0);
    // The position is kept but clipped to the new maximum. For example, from 80, SetMaximum(50)
    // gives 50 and SetMaximum(200) keeps 80.
    const int position = std::min(value(), maximum_);
    // Qt's range is at least 0..1, so a maximum of 0 gives the value 0 in 0..1: an empty bar.
    setRange(0, std::max(maximum_, 1));
    setValue(position);
}

void ClampedProgressBar::SetPosition(long long position) {
    // The position is clamped as a long long before narrowing to int, so a huge or negative
    // position ends at the maximum or at 0 instead of wrapping.
    setValue(static_cast<int>(std::clamp<long long>(position, 0, maximum_)));
}

namespace {

QString Caption(const QString& operation) { return QStringLiteral("%1 - %2").arg(ApplicationTitle(), operation); }

// A label that keeps its place and cuts a long text instead of widening the
// window.
QLabel* FixedLabel(const QString& name, QWidget* parent) {
    auto label = new QLabel(QStringLiteral("Atualizando"), parent);
    label->setObjectName(name);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return label;
}

ClampedProgressBar* Bar(const QString& name, QWidget* parent) {
    auto bar = new ClampedProgressBar(parent);
    bar->setObjectName(name);
    return bar;
}

}  // namespace

TDlgProgresso::TDlgProgresso(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      lblAcao(FixedLabel("lblAcao", this)),
      ProgressBar1(Bar("ProgressBar1", this)),
      lblDetail(FixedLabel("lblDetail", this)),
      pbrDetail(Bar("pbrDetail", this)) {
    setObjectName("DlgProgresso");
    setWindowTitle(Caption(QString::fromUtf8("Atualização de versão")));

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(4);
    layout->addStretch();
    layout->addWidget(lblAcao);
    layout->addWidget(ProgressBar1);
    lblDetail->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(lblDetail);
    layout->addWidget(pbrDetail);
    layout->addStretch();

    lblDetail->hide();
    pbrDetail->hide();
    setFixedSize(kWidth, kHeight);
    // Centred on the primary screen; without one, the window keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
}

void TDlgProgresso::SetMainText(const QString& text) {
    lblAcao->setText(QStringLiteral("%1 ...").arg(text));
    QCoreApplication::processEvents();
}

void TDlgProgresso::ShowProgress(const QString& text, int maximum, const QString* caption) {
    setWindowTitle(Caption(caption ? *caption : QString::fromUtf8("Atualização de Versão")));
    // The position is set to 0 before the new maximum, so nothing of the previous operation
    // carries over.
    ProgressBar1->SetPosition(0);
    ProgressBar1->SetMaximum(maximum);
    // A detail line left from an earlier operation is hidden, bringing the window back to the
    // short height.
    HideProgressDetail();
    show();
    // The window is shown and raised before the text; SetMainText then processes events, so both
    // appear at once.
    raise();
    SetMainText(text);
}

void TDlgProgresso::StepProgress(int delta) { ProgressBar1->Step(delta); }

void TDlgProgresso::SetProgressPosition(int position, const QString* text) {
    ProgressBar1->SetPosition(position);
    if (text) SetMainText(*text);
}

void TDlgProgresso::HideProgress() { hide(); }

void TDlgProgresso::ShowProgressDetail(const QString& text, int maximum, bool reset) {
    lblDetail->setText(text);
    // With reset false the detail bar keeps its position, which the new maximum may clip.
    if (reset) SetProgressDetail(0);
    pbrDetail->SetMaximum(maximum);
    // The height grows before the pair is shown, so the pair has room.
    setFixedHeight(kHeightWithDetail);
    lblDetail->show();
    pbrDetail->show();
    QCoreApplication::processEvents();
}

void TDlgProgresso::StepProgressDetail(int delta) { pbrDetail->Step(delta); }

void TDlgProgresso::SetProgressDetail(int position, const QString* text) {
    pbrDetail->SetPosition(position);
    if (text) lblDetail->setText(*text);
}

void TDlgProgresso::HideProgressDetail() {
    setFixedHeight(kHeight);
    lblDetail->hide();
    pbrDetail->hide();
    QCoreApplication::processEvents();
}

// There is no close button; the window goes away only when the operation
// hides it.
void TDlgProgresso::closeEvent(QCloseEvent* event) {
    // Only spontaneous closes, from the window system, are ignored; a close() made by the program
    // still goes through.
    if (event->spontaneous()) event->ignore();
}

}  // namespace orvel::app
