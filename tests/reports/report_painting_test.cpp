// A page painted at any resolution keeps each line of text inside the box
// the engine measured it for.
#include <gtest/gtest.h>

#include <QImage>

#include "report_fixture.h"
#include "reports/report_export.h"

namespace orvel {
namespace {

using namespace reports;

// Stretch is on, so the engine wraps the sentence into the box's 156 mm width, and the right edge
// sits at 34 + 156 = 190 mm.
TEST(ReportPainting, AWrappedLineStaysInsideItsBoxAtEveryResolution) {
    const QString sentence = QString::fromUtf8(
        "Recebimento de mensalidade em dinheiro no balcão: débito em Caixa, crédito em Contraprestação "
        "Pecuniária a Receber.");
    for (const char* family : {"Liberation Serif", "Liberation Sans", "DejaVu Sans"}) {
        ReportTemplate model;
        ReportObject text = testing::Text("Texto", sentence, 34, 0, 156, 20, true);
        text.font.name = QString::fromUtf8(family);
        text.font.size = 9;
        model.bands.push_back(testing::MakeBand(BandType::ReportTitle, "Titulo", 20, {text}));
        const PreparedReport report = testing::Prepare(model, {});
        const DrawRecord* box = nullptr;
        // The loop keeps the last Text record on the page.
        for (const DrawRecord& record : report.pages[0].records)
            if (record.kind == RecordKind::Text) box = &record;
        ASSERT_NE(box, nullptr);
        for (int dpi : {78, 93, 96, 111, 132, 150, 204}) {
            const QImage page = RenderPage(report, 0, dpi).convertToFormat(QImage::Format_Grayscale8);
            // Pixels per millimetre: at 96 dpi px ≈ 3.78, so the 190 mm edge falls near pixel 718.
            const double px = dpi / 25.4;
            const int top = static_cast<int>(box->top * px), bottom = static_cast<int>((box->top + box->height) * px);
            int rightmost = -1;
            for (int y = top; y < bottom && y < page.height(); ++y) {
                const uchar* row = page.constScanLine(y);
                // Each row is scanned leftwards only down to the dark pixel already found, and a
                // pixel darker than 128 counts as ink.
                for (int x = page.width() - 1; x > rightmost; --x)
                    if (row[x] < 128) rightmost = x;
            }
            // One pixel of slack allows for rounding where the edge falls between pixels.
            EXPECT_LE(rightmost, (box->left + box->width) * px + 1) << family << " at " << dpi << " dpi";
        }
    }
}

}  // namespace
}  // namespace orvel
