/*
 * Tests that one prepared two-page report exports correctly to every format: PDF, CSV, plain text,
 * HTML, PNG and XLSX. Each test builds the report from the same rows. It then reads the output
 * back: PDF through the pdftotext tool, the xlsx sheet through a small zip reader, and the rest as
 * text or images. Every test gets a fresh temporary folder. The last test relies on that folder
 * being empty, so it can check that neither a failed export nor a stopped one leaves a file
 * behind.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <cstring>

#include "common/temp_folder.h"
#include "report_fixture.h"
#include "reports/report_export.h"
#include "util/errors.h"

namespace orvel {
namespace {

using namespace reports;

// The text pdftotext reads from a PDF, pages separated by form feeds.
QString PdfText(const QString& file) {
    QProcess process;
    // With "-" as the output file, pdftotext writes the text to standard output, and -layout keeps
    // the columns in their places on each line.
    process.start("pdftotext", {"-layout", file, "-"});
    // Waits at most 60 seconds. A tool that is missing or slow yields empty text, so the
    // page-count assertions fail rather than the test hanging.
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// One member of a zip file, inflated.
QByteArray ZipMember(const QString& file, const QByteArray& name) {
    QFile zip(file);
    // An unreadable file gives an empty array, and the callers assert on that.
    if (!zip.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = zip.readAll();
    // Zip fields are little-endian. For example, bytes 0x34 0x12 read as 0x1234; u32 joins two
    // such halves, low half first.
    auto u16 = [&](qsizetype at) { return static_cast<uint16_t>(uint8_t(data[at]) | uint8_t(data[at + 1]) << 8); };
    auto u32 = [&](qsizetype at) { return static_cast<uint32_t>(u16(at) | uint32_t(u16(at + 2)) << 16); };
    // The central directory gives each member's sizes and header.
    for (qsizetype at = data.lastIndexOf("PK\x01\x02"); at >= 0; at = data.lastIndexOf("PK\x01\x02", at - 1)) {
        // Fixed offsets in a central directory entry: the compression method is at 10, the
        // compressed and uncompressed sizes at 20 and 24, the name length at 28, the local header
        // offset at 42, and the name itself starts at 46.
        const uint16_t method = u16(at + 10);
        const uint32_t packed = u32(at + 20), size = u32(at + 24);
        const uint16_t nameLength = u16(at + 28);
        const uint32_t header = u32(at + 42);
        // The directory is searched from the end backwards, and the first entry whose name matches
        // exactly is used.
        if (data.mid(at + 46, nameLength) != name) continue;
        // The data begins after the local header's 30 fixed bytes plus its own name and
        // extra-field lengths. Those lengths are read from the local header, at 26 and 28, because
        // they can differ from the directory entry's.
        const qsizetype start = header + 30 + u16(header + 26) + u16(header + 28);
        // Method 0 means the member is stored uncompressed, so its bytes are copied as they are.
        if (method == 0) return data.mid(start, size);
        // The output buffer is sized from the uncompressed size in the directory, so one Z_FINISH
        // call can inflate the whole member.
        QByteArray out(static_cast<qsizetype>(size), '\0');
        z_stream stream{};
        // A negative window size tells zlib the stream is raw deflate with no zlib header, which
        // is how zip stores deflated members.
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData() + start));
        stream.avail_in = packed;
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = size;
        inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        return out;
    }
    // No member of that name gives an empty array.
    return {};
}

// Two pages: a page header, rows "Conta N;<valor>" with values 1.234,5 and a
// code with a leading zero, and a page footer with the page numbers.
PreparedReport TwoPages() {
    // Static, so the rows are built once and every call of TwoPages hands the same data set to
    // Prepare.
    static testing::MemoryDataSet rows = [] {
        std::vector<std::vector<QVariant>> data;
        // Row i holds "Conta i", the value 1234.5 × i, and the code "0i", for example "05" for row
        // 5, which keeps the leading zero as text.
        for (int i = 1; i <= 40; ++i) data.push_back({QStringLiteral("Conta %1").arg(i), 1234.5 * i, QStringLiteral("0%1").arg(i)});
        // Row 2's name holds the CSV separator, quotes and markup characters, so each export has
        // to escape it in its own way.
        data[1][0] = QStringLiteral("Ação; \"aspas\" <&>");
        return testing::MemoryDataSet("dst", {"Nome", "Valor", "Codigo"}, std::move(data));
    }();
    ReportTemplate report;
    report.options.name = "Contas";
    ReportObject title = testing::Text("Titulo", "Lista de contas", 0, 0, 100, 6);
    title.font.bold = true;
    report.bands.push_back(testing::MakeBand(BandType::PageHeader, "Cabecalho", 10, {title}));
    Band data = testing::MakeBand(BandType::MasterData, "Dados", 8,
                                  {testing::Text("Codigo", "[dst.Codigo]", 0, 0, 20, 5),
                                   testing::Text("Nome", "[dst.Nome]", 25, 0, 80, 5),
                                   testing::Text("Valor", "[dst.Valor]", 110, 0, 40, 5)});
    // The tests expect this format to give Brazilian separators: 1234.5 shows as "1.234,50" and
    // row 2's 2469 as "2.469,00".
    data.objects[2].displayFormat = "number:#,##0.00";
    data.objects[2].hAlign = HAlign::Right;
    data.dataSet = "dst";
    report.bands.push_back(data);
    report.bands.push_back(testing::MakeBand(BandType::PageFooter, "Rodape", 8,
                                             {testing::Text("Pagina", "Página [Page] de [TotalPages]", 150, 0, 40, 5)}));
    return testing::Prepare(report, {&rows});
}

class ReportExportTest : public ::testing::Test {
protected:
    // A path inside this test's own temporary folder, as a QString for ExportReport.
    QString File(const char* name) const { return QString::fromStdString((folder / name).string()); }
    testing::TempFolder folder;
    // Built fresh for each test.
    PreparedReport report = TwoPages();
};

TEST_F(ReportExportTest, PdfHoldsTheTextsOfEveryPage) {
    ASSERT_EQ(report.PageCount(), 2);
    ASSERT_EQ(ExportReport(report, ExportFormat::Pdf, File("r.pdf")), QStringList(File("r.pdf")));
    // pdftotext separates pages with form feeds, and SkipEmptyParts drops the empty piece after
    // the last one.
    const QStringList pages = PdfText(File("r.pdf")).split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Lista de contas"));
    EXPECT_TRUE(pages[0].contains("Página 1 de 2"));
    EXPECT_TRUE(pages[0].contains(QString::fromUtf8("Ação; \"aspas\" <&>")));
    // Row 2's value, 1234.5 × 2, in the display format, so the PDF carries formatted text and not
    // the raw number.
    EXPECT_TRUE(pages[0].contains("2.469,00"));
    EXPECT_TRUE(pages[1].contains("Conta 40"));
    EXPECT_TRUE(pages[1].contains("Página 2 de 2"));
}

TEST_F(ReportExportTest, CsvAndTextLayTheTextsInRowsAndColumns) {
    ExportReport(report, ExportFormat::Csv, File("r.csv"));
    const QStringList csv = QString::fromUtf8(testing::ReadTextFile(folder / "r.csv")).split("\r\n");
    // The export writes a UTF-8 byte order mark before the first line and ends lines with CRLF.
    EXPECT_EQ(csv[0], QString::fromUtf8("\xEF\xBB\xBFLista de contas"));
    EXPECT_EQ(csv[1], "01;Conta 1;1.234,50");
    // A field containing the separator or quotes is wrapped in quotes, and each inner quote is
    // doubled.
    EXPECT_EQ(csv[2], QString::fromUtf8("02;\"Ação; \"\"aspas\"\" <&>\";2.469,00"));
    EXPECT_EQ(csv.filter("Página").size(), 2);
    // The footer text at 150 mm falls right of the three data columns, so it lands in a fourth
    // column after three empty cells.
    EXPECT_EQ(csv.filter(";;;Página 1 de 2").size(), 1);

    ExportReport(report, ExportFormat::Text, File("r.txt"));
    const QString text = QString::fromUtf8(testing::ReadTextFile(folder / "r.txt"));
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    const QStringList lines = pages[0].split("\r\n");
    // The text export separates pages with form feeds and lines with CRLF, like the CSV.
    EXPECT_EQ(lines[0].toStdString(), "Lista de contas");
    // A character for every 1.8 mm: the name at 25 mm, the value at 110 mm.
    EXPECT_EQ(lines[1].toStdString(), "01            Conta 1                                        1.234,50");
    EXPECT_TRUE(pages[1].contains("Página 2 de 2"));
}

TEST_F(ReportExportTest, HtmlPngAndSpreadsheet) {
    ExportReport(report, ExportFormat::Html, File("r.html"));
    const QString html = QString::fromUtf8(testing::ReadTextFile(folder / "r.html"));
    // One element with class "page" per prepared page.
    EXPECT_EQ(html.count("class=\"page\""), 2);
    EXPECT_TRUE(html.contains(QString::fromUtf8("Ação; &quot;aspas&quot; &lt;&amp;&gt;")));
    EXPECT_TRUE(html.contains("<title>Contas</title>"));

    // One image per page, with the page number inserted before the extension.
    EXPECT_EQ(ExportReport(report, ExportFormat::Png, File("r.png")), QStringList({File("r-1.png"), File("r-2.png")}));
    const QImage page(File("r-2.png"));
    // 210 mm × 150 / 25.4 ≈ 1240.2 and 297 mm × 150 / 25.4 ≈ 1753.9, rounded to 1240 × 1754
    // pixels.
    EXPECT_EQ(page.size(), QSize(1240, 1754));  // A4 at 150 dpi

    ExportReport(report, ExportFormat::Xlsx, File("r.xlsx"));
    const QByteArray sheet = ZipMember(File("r.xlsx"), "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(sheet.contains("Conta 40"));
    // Row 2's value is stored as the number 2469, not as the formatted "2.469,00".
    EXPECT_TRUE(sheet.contains("<v>2469</v>"));  // numbers are numbers
    EXPECT_TRUE(sheet.contains(">01<"));          // a code keeps its leading zero
    // The temporary file used while writing must not outlive a finished export.
    EXPECT_FALSE(QFile::exists(File("r.xlsx.tmp")));
}

TEST_F(ReportExportTest, AFileThatCannotBeWrittenIsAnErrorAndAStoppedExportLeavesNothing) {
    // Each format is tried twice: once with a target in a folder that does not exist, and once
    // with a progress callback that stops the export.
    for (ExportFormat format : ExportFormats()) {
        const QString target = File("falta/r.") + ExportFormatName(format);
        try {
            ExportReport(report, format, target);
            ADD_FAILURE() << ExportFormatName(format).toStdString() << " wrote into a missing folder";
        } catch (const Error& error) {
            const std::string expected = "Não foi possível gravar o arquivo \"" + (folder / "falta").string();
            // rfind(expected, 0) returns 0 only when the message starts with the expected text,
            // which ends at the missing folder's path.
            EXPECT_EQ(std::string(error.what()).rfind(expected, 0), 0u) << error.what();
        }
        const QString stopped = File("parado.") + ExportFormatName(format);
        // A progress callback that returns false stops the export, and a stopped export returns no
        // file names.
        EXPECT_TRUE(ExportReport(report, format, stopped, [](int) { return false; }).isEmpty());
        // The folder must still be empty after both the failed and the stopped export, for every
        // format in turn.
        EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << ExportFormatName(format).toStdString();
    }
}

}  // namespace
}  // namespace orvel
