/*
 * Checks how the program reads its arguments and answers information switches. ParseCommandLine
 * takes the first plain argument as the company code, records switches by their long name and
 * throws orvel::Error naming any unknown option. The Answer helper runs AnswerInformationSwitches
 * on a string stream: --help returns 0 and lists every switch name and description from
 * ProgramSwitches, -v prints the program name and version, and an unknown switch returns no status
 * and writes nothing.
 */
#include <QTest>
#include <sstream>

#include "app/command_line.h"
#include "common/qtest_registry.h"
#include "util/errors.h"
#include "util/version.h"

using namespace orvel::app;

namespace {

std::optional<int> Answer(std::vector<const char*> arguments, std::string& out) {
    // AnswerInformationSwitches takes argc and argv as main gets them, so the program name is put
    // first and the callers pass only the arguments after it.
    arguments.insert(arguments.begin(), "orvel");
    std::ostringstream stream;
    auto status = AnswerInformationSwitches(static_cast<int>(arguments.size()), arguments.data(), stream);
    out = stream.str();
    return status;
}

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void CompanyCodeAndSwitches() {
        QCOMPARE(ParseCommandLine({}).companyCode, QString());
        // Only the first plain argument becomes the company code; "PEQUENA" after it does not
        // change it.
        QCOMPARE(ParseCommandLine({"ANS", "PEQUENA"}).companyCode, QString("ANS"));
        // A switch before the code does not stop "ANS" being taken as the company code.
        const CommandLine withSwitch = ParseCommandLine({"-h", "ANS"});
        QCOMPARE(withSwitch.companyCode, QString("ANS"));
        QVERIFY(withSwitch.Has("--help"));  // a switch is known by its long name
        try {
            ParseCommandLine({"ANS", "--nao-existe"});
            QFAIL("no error");
        } catch (const orvel::Error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QString::fromUtf8("opção desconhecida: --nao-existe"));
        }
    }

    void HelpListsEverySwitchAndVersionNamesTheProgram() {
        std::string out;
        QCOMPARE(Answer({"ANS", "--help"}, out), std::optional<int>(0));
        for (const ProgramSwitch& programSwitch : ProgramSwitches()) {
            for (const std::string& name : programSwitch.names)
                QVERIFY2(out.find(name) != std::string::npos, name.c_str());
            QVERIFY2(out.find(programSwitch.description) != std::string::npos, programSwitch.description.c_str());
        }
        QCOMPARE(Answer({"-v"}, out), std::optional<int>(0));
        QCOMPARE(out, "orvel " + orvel::GetVersionText("") + "\n");
        // The unknown switch gets neither a status nor any output here, while ParseCommandLine
        // throws on the same argument.
        QCOMPARE(Answer({"ANS", "--nao-existe"}, out), std::optional<int>());
        QVERIFY(out.empty());
    }
};

ORVEL_REGISTER_QTEST(CommandLineTest);
#include "command_line_test.moc"
