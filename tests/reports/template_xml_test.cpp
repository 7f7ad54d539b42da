/*
 * Tests the XML format of report templates: writing and reading back, defaults and unknown
 * elements, error messages, and loading through ReportComponent. EveryFeature sets non-default
 * values on the options, the page, the script, the bands and each object type. A round trip
 * therefore fails if any of those is written or read wrongly. The error test pairs broken
 * documents with the text their message must contain. The component test checks that a failed load
 * keeps the previously loaded template and that saving onto a folder raises Error.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "common/temp_folder.h"
#include "report_fixture.h"
#include "reports/report_component.h"
#include "reports/template_xml.h"
#include "util/errors.h"

namespace orvel {
namespace {

using namespace reports;

ReportTemplate EveryFeature() {
    ReportTemplate report;
    report.options.name = "Balancete";
    // Leading and trailing spaces in the second line must survive as written.
    report.options.description = {"Primeira linha", "  segunda, com espaços  "};
    report.options.dotMatrix = true;
    report.page.SetPaper("Letter", Orientation::Landscape);
    report.page.leftMargin = 12.5;
    // The script contains "]]>", which ends an XML CDATA section, plus a CRLF, so the writer must
    // keep both intact.
    report.script = "function F(s) { if (a ]]> b) s.Visible = false; }\r\n// fim";

    Band header = testing::MakeBand(BandType::GroupHeader, "Grupo", 7.25);
    header.condition = "dst.Grupo";
    header.startNewPage = true;
    // Names the child band, which is defined further down as "Filha".
    header.child = "Filha";
    header.onBeforePrint = "F";
    // Leading spaces, CRLF, markup characters, quotes and a trailing tab, all of which the writer
    // must preserve.
    ReportObject text = testing::Text("Memo1", "  Linha 1\r\nLinha 2 <&> \"[dst.Nome]\"\t", 1.1, 2.2, 3.3, 4.4, true);
    // Every font field differs from the defaults checked in the next test: Arial at size 10.
    text.font = {"Courier New", 8.5, true, true, true, QColor("#123456")};
    text.hAlign = HAlign::Right;
    text.vAlign = VAlign::Bottom;
    text.wordWrap = false;
    text.allowExpressions = false;
    text.displayFormat = "number:#,##0.00";
    text.frame = {true, false, true, true, 0.5, QColor("#ff0000")};
    // A translucent fill, so the alpha channel also has to round-trip.
    text.fill = QColor(200, 220, 240, 128);
    text.visible = false;
    header.objects.push_back(text);
    ReportObject line;
    line.type = ObjectType::Line;
    line.name = "Linha1";
    line.bounds = QRectF(0, 7, 190, 0);
    line.frame.width = 0.3;
    header.objects.push_back(line);
    report.bands.push_back(header);

    Band data = testing::MakeBand(BandType::MasterData, "Dados", 5);
    data.dataSet = "dstPlano";
    data.filter = "dstPlano.Nivel < 3 &&\n\tdstPlano.Tipo != 1\r\n";
    data.sort = "dstPlano.Nome; dstPlano.Codigo";
    ReportObject picture;
    picture.type = ObjectType::Picture;
    picture.name = "Logo";
    picture.bounds = QRectF(0, 0, 20, 10);
    picture.keepAspectRatio = false;
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QBuffer buffer(&picture.picture);
    buffer.open(QIODevice::WriteOnly);
    // Encodes a 4 × 3 blue image as PNG into the picture's byte array, so binary data goes through
    // the XML too.
    image.save(&buffer, "PNG");
    data.objects.push_back(picture);
    ReportObject rectangle;
    rectangle.type = ObjectType::Rectangle;
    rectangle.name = "Caixa";
    rectangle.bounds = QRectF(30, 0, 20, 5);
    rectangle.frame = {true, true, true, true, 0.2, Qt::black};
    data.objects.push_back(rectangle);
    report.bands.push_back(data);

    Band child = testing::MakeBand(BandType::Child, "Filha", 0);
    child.visible = false;
    report.bands.push_back(child);
    Band pageHeader = testing::MakeBand(BandType::PageHeader, "Cabecalho", 10);
    pageHeader.printOnFirstPage = false;
    report.bands.push_back(pageHeader);
    Band unbound = testing::MakeBand(BandType::MasterData, "Vezes", 3);
    // A master data band with no data set that prints a fixed number of rows.
    unbound.rowCount = 4;
    report.bands.push_back(unbound);
    return report;
}

TEST(TemplateXml, WritingAndReadingBackGivesTheSameTemplateAndTheSameFile) {
    const ReportTemplate report = EveryFeature();
    const QByteArray written = WriteTemplate(report);
    const ReportTemplate read = ReadTemplate(written, "x.fr3");
    EXPECT_EQ(read, report);
    // The text and script are compared again on their own, so a failure names the field that
    // differs.
    EXPECT_EQ(read.bands[0].objects[0].text, report.bands[0].objects[0].text);
    EXPECT_EQ(read.script, report.script);
    // Writing what was read must give byte-identical output, so saving a loaded template changes
    // nothing in the file.
    EXPECT_EQ(WriteTemplate(read), written);
    // Letter is 215.9 × 279.4 mm, and landscape swaps the two sides.
    EXPECT_DOUBLE_EQ(read.page.width, 279.4);
    EXPECT_DOUBLE_EQ(read.page.height, 215.9);
}

TEST(TemplateXml, WhatIsLeftOutTakesItsDefaultAndUnknownElementsAreIgnored) {
    // The unknown element Futuro, the unknown attribute novo and the unknown object Grafico must
    // all be skipped without error.
    const ReportTemplate read = ReadTemplate(R"(<Report version="1">
        <Options name="Plano"/>
        <Futuro><Coisa/></Futuro>
        <Band type="MasterData" name="Dados" height="5" dataSet="dstPlano" novo="1">
          <Text name="Memo1" left="1" top="0" width="50" height="5">[dstPlano.Nome]</Text>
          <Grafico name="G"/>
        </Band>
      </Report>)",
                                             "x.fr3");
    EXPECT_EQ(read.options.name, "Plano");
    // With no Page element, the page keeps every default setting.
    EXPECT_EQ(read.page, PageSettings{});
    ASSERT_EQ(read.bands.size(), 1u);
    ASSERT_EQ(read.bands[0].objects.size(), 1u);
    const ReportObject& text = read.bands[0].objects[0];
    EXPECT_EQ(text.font.name, "Arial");
    EXPECT_EQ(text.font.size, 10);
    EXPECT_TRUE(text.wordWrap);
    // An unset fill stays an invalid colour, which means no fill.
    EXPECT_FALSE(text.fill.isValid());
    EXPECT_EQ(text.text, "[dstPlano.Nome]");
}

TEST(TemplateXml, AnUnreadableTemplateIsRefusedNamingTheFileTheProblemAndTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "O modelo de relatório \"r.fr3\" não pôde ser lido: arquivo vazio"},
        {"<Report>\n<Band type=\"MasterData\" height=\"5\">\n</Report>", "O modelo de relatório \"r.fr3\" não pôde ser lido: "},
        {"<Relatorio/>", "O modelo de relatório \"r.fr3\" não pôde ser lido: não é um modelo de relatório (linha 1)."},
        {"<Report>\n<Band type=\"Rodape\"/></Report>",
         "O modelo de relatório \"r.fr3\" não pôde ser lido: tipo de banda desconhecido: \"Rodape\" (linha 2)."},
        {"<Report><Band type=\"Child\" height=\"cinco\"/></Report>",
         "O modelo de relatório \"r.fr3\" não pôde ser lido: o atributo height não é um número: \"cinco\" (linha 1)."},
        {"<Report version=\"9\"/>", "gravado por uma versão mais nova do programa (formato 9)"},
        {"<Report><Page leftMargin=\"150\" rightMargin=\"100\"/></Report>", "a página não tem área de impressão"},
    };
    for (const auto& [xml, expected] : cases) {
        std::string message;
        try {
            ReadTemplate(xml, "r.fr3");
        } catch (const std::exception& error) {
            message = error.what();
        }
        // A document that does not throw leaves the message empty, and the find then fails.
        EXPECT_NE(message.find(expected), std::string::npos) << xml << "\n" << message;
    }
}

TEST(TemplateXml, TheComponentLoadsFilesAndTakesAMissingOneForAnEmptyReport) {
    testing::TempFolder folder;
    const QString file = QString::fromStdString((folder / "Balancete.fr3").string());
    SaveTemplateFile(EveryFeature(), file);
    ReportComponent component;
    component.LoadFromFile(file);
    EXPECT_EQ(component.StoredName(), "Balancete");
    EXPECT_EQ(component.Description(), "Primeira linha\n  segunda, com espaços  ");
    EXPECT_TRUE(component.DotMatrix());

    // A file that does not exist loads as an empty template but still takes the new file name.
    component.LoadFromFile(QString::fromStdString((folder / "Nenhum.fr3").string()));
    EXPECT_EQ(component.StoredName(), "");
    EXPECT_FALSE(component.DotMatrix());
    EXPECT_TRUE(component.Template().bands.empty());
    EXPECT_EQ(component.FileName().toStdString(), (folder / "Nenhum.fr3").string());

    // A damaged file leaves the component as it was: nothing could then save
    // an empty report over the damaged one.
    component.LoadFromFile(file);
    const QString damaged = QString::fromStdString((folder / "Danificado.fr3").string());
    testing::WriteTextFile(folder / "Danificado.fr3", "<Report version=\"1\"><Band");
    // The damaged file throws, and the next checks show that the name and file from the earlier
    // good load are kept.
    EXPECT_THROW(component.LoadFromFile(damaged), Error);
    EXPECT_EQ(component.FileName(), file);
    EXPECT_EQ(component.StoredName(), "Balancete");

    std::filesystem::create_directory(folder / "Pasta.fr3");
    // A folder with the template's name cannot be written over, and saving onto it raises Error.
    EXPECT_THROW(SaveTemplateFile(EveryFeature(), QString::fromStdString((folder / "Pasta.fr3").string())), Error);
}

}  // namespace
}  // namespace orvel
