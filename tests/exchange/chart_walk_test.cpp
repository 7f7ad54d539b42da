/*
 * Tests ChartWalk, which goes over the shown records of a filtered chart data set, either reading
 * each one in place (Read) or moving the cursor with a visitor that answers Next, Stay or Stop
 * (Run). Once the walk object is gone, the starting record, the enabled controls, the Browse state
 * and the hidden progress window are all back, even when a stop request or an exception ended the
 * walk. Options choose whether controls are disabled, a flag to hold true during the walk, how
 * often messages are processed, and a stop check. PostBatches is checked to leave every post on
 * disk when an error ends the work.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/browse_fixture.h"
#include "exchange/chart_walk.h"
#include "util/errors.h"

using namespace orvel;
using namespace orvel::exchange;
namespace fixture = orvel::testing;

namespace {

// The sample chart with its hidden accounts filtered out, standing on 3.1.2.
struct WalkTest : ::testing::Test {
    // Every test gets its own sample company; chart is a reference to that company's tblPlano, so
    // filters and moves act on the same data set.
    fixture::BrowseCompany company;
    store::DataSet& chart = company.store.tblPlano;
    ProgressWindow progress{"Percorrendo", "Exportar"};
    // Counts AfterScroll events, which tells reading in place (none) apart from moving the cursor.
    int scrolls = 0;

    // Hiding Status 1 leaves nine shown records; the handler is set after Select and the log is
    // cleared, so neither the setup's own move nor its UI calls are counted.
    void SetUp() override {
        chart.SetFilter("Status<>1");
        chart.SetFiltered(true);
        company.Select("312");
        chart.AfterScroll = [this](store::DataSet&) { ++scrolls; };
        company.ui.log.clear();
    }
    // Read from the field, so it is the plain classification such as "312", without the mask.
    std::string Classification() { return company.store.tblPlanoClassificacao->AsString(); }
};

// The checks after the block run once the walk is destroyed: all nine shown records were visited
// in grid order, the cursor is back on 312, and a single progress call with max 9 ended at
// position 9.
TEST_F(WalkTest, ReadingVisitsTheShownRecordsInPlace) {
    std::vector<std::string> visited;
    {
        ChartWalk walk(chart, &progress);
        EXPECT_TRUE(walk.Read([&](store::DataSet& dataSet) {
            EXPECT_TRUE(dataSet.ControlsDisabled());
            visited.push_back(Classification());
        }));
        EXPECT_EQ(walk.Visited(), 9);
    }
    EXPECT_EQ(visited, company.Shown());
    EXPECT_EQ(Classification(), "312");
    EXPECT_EQ(scrolls, 0);  // no row change for the records read
    EXPECT_FALSE(chart.ControlsDisabled());
    EXPECT_EQ(company.ui.Calls("progress"), std::vector<std::string>{"progress: Percorrendo max=9 caption=Exportar"});
    EXPECT_EQ(company.ui.progressPosition, 9);
    EXPECT_FALSE(company.ui.progressVisible);
}

// Nivel 4 and above are 3112 and 311205; both are still visited once before being deleted, which
// leaves seven shown records.
TEST_F(WalkTest, RunningMovesOverTheRecordsAndComesBack) {
    // Deleting the accounts of level 3 or more: the visitor stands on the
    // next record itself after a deletion.
    std::vector<std::string> visited;
    {
        ChartWalk::Options options;
        options.disableControls = false;
        ChartWalk walk(chart, nullptr, options);
        EXPECT_TRUE(walk.Run([&](store::DataSet& dataSet) {
            EXPECT_FALSE(dataSet.ControlsDisabled());
            visited.push_back(Classification());
            if (company.store.tblPlanoNivel->AsInteger() < 4) return WalkStep::Next;
            dataSet.Delete();
            return WalkStep::Stay;
        }));
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"3", "31", "311", "3112", "311205", "312", "321", "4", "41"}));
    EXPECT_EQ(company.Shown(), (std::vector<std::string>{"3", "31", "311", "312", "321", "4", "41"}));
    EXPECT_EQ(Classification(), "312");
    EXPECT_GT(scrolls, 0);

    // A visitor can end the walk.
    visited.clear();
    // Stop ends the walk after the second record, and Run still returns true, so a visitor's Stop
    // is not reported as an interruption.
    ChartWalk walk(chart, nullptr);
    EXPECT_TRUE(walk.Run([&](store::DataSet&) {
        visited.push_back(Classification());
        return visited.size() == 2 ? WalkStep::Stop : WalkStep::Next;
    }));
    EXPECT_EQ(visited, (std::vector<std::string>{"3", "31"}));
}

// 4 and 41 are the last two records; deleting 41 leaves the data set on 321, which was visited
// already, so the walk ends without visiting it again.
TEST_F(WalkTest, DeletingTheLastRecordsEndsTheWalkThere) {
    // The data set stands on the record before the deleted ones at the end,
    // which was visited already. The batch flag is on for the walk only.
    std::vector<std::string> visited;
    bool batchMode = false;
    {
        ChartWalk::Options options;
        options.batchMode = &batchMode;
        ChartWalk walk(chart, nullptr, options);
        EXPECT_TRUE(walk.Run([&](store::DataSet& dataSet) {
            EXPECT_TRUE(batchMode);
            visited.push_back(Classification());
            if (!Classification().starts_with("4")) return WalkStep::Next;
            dataSet.Delete();
            return WalkStep::Stay;
        }));
    }
    // The flag is false again once the walk is gone.
    EXPECT_FALSE(batchMode);
    EXPECT_EQ(visited, (std::vector<std::string>{"3", "31", "311", "3112", "311205", "312", "321", "4", "41"}));
    EXPECT_EQ(Classification(), "312");
}

// With messages processed every 3 records, the stop check runs after visits 3 and 6; answering
// true the second time makes Read return false with six records visited.
TEST_F(WalkTest, AStopRequestIsLookedAtAfterTheMessagesAtTheirTurn) {
    std::vector<int> askedAfter;
    ChartWalk::Options options;
    options.messagesEvery = 3;
    int visitedCount = 0;
    options.stopRequested = [&] {
        askedAfter.push_back(visitedCount);
        return askedAfter.size() == 2;
    };
    {
        ChartWalk walk(chart, &progress, options);
        EXPECT_FALSE(walk.Read([&](store::DataSet&) { ++visitedCount; }));
        EXPECT_EQ(walk.Visited(), 6);
    }
    EXPECT_EQ(askedAfter, (std::vector<int>{3, 6}));
    EXPECT_FALSE(company.ui.progressVisible);
    EXPECT_EQ(Classification(), "312");
}

// The visitor throws on its fourth visit, 3112. In running mode, 3, 31 and 311 were posted with
// the new name before that, while 3112 is left mid-edit; the walk cancels that edit instead of
// posting it.
TEST_F(WalkTest, AnErrorEndsTheWalkWithEverythingPutBack) {
    for (bool reading : {true, false}) {
        SCOPED_TRACE(reading ? "reading" : "running");
        int count = 0;
        auto fail = [&] {
            if (++count == 4) throw Error("falhou");
        };
        try {
            ChartWalk walk(chart, &progress);
            if (reading)
                walk.Read([&](store::DataSet&) { fail(); });
            else
                walk.Run([&](store::DataSet& dataSet) {
                    // The change refused with the error is not posted on the
                    // way back.
                    dataSet.Edit();
                    company.store.tblPlanoNome->SetAsString("Alterada");
                    fail();
                    dataSet.Post();
                    return WalkStep::Next;
                });
            FAIL() << "no error";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), "falhou");
        }
        EXPECT_FALSE(company.ui.progressVisible);
        EXPECT_EQ(Classification(), "312");
        EXPECT_FALSE(chart.ControlsDisabled());
        EXPECT_EQ(chart.State(), store::DataSetState::Browse);
    }
    EXPECT_EQ(company.Shown().size(), 9u);
    company.Select("3112");
    EXPECT_NE(company.store.tblPlanoNome->AsString(), "Alterada");
}

}  // namespace

namespace {

// With a batch size of 2, the third post lies beyond a full batch, yet after the exception unwinds
// the object no transaction is open and a second connection finds all three renamed accounts.
TEST(PostBatches, WhatWasPostedStaysOnDiskWhenAnErrorEndsTheWork) {
    fixture::BrowseCompany company;
    store::Database& database = company.store.conMaster;
    store::DataSet& chart = company.store.tblPlano;
    EXPECT_THROW(
        {
            PostBatches posts(database, 2);
            for (const char* account : {"3", "31", "311"}) {
                company.Select(account);
                chart.Edit();
                company.store.tblPlanoNome->SetAsString("Lote");
                chart.Post();
                posts.Posted();
            }
            throw Error("falhou");
        },
        Error);
    EXPECT_FALSE(database.InTransaction());
    // Read by another connection: the three names are in the file.
    store::Database reader("Leitor");
    reader.SetFolder(company.store.GetCompanyFolder());
    store::DataSet table;
    table.SetDatabase(&reader);
    table.SetTableName("PlanoContas");
    table.Open();
    int renamed = 0;
    // Adding a bool counts each match as 1.
    for (table.First(); !table.Eof(); table.Next()) renamed += table.FieldByName("Nome")->AsString() == "Lote";
    EXPECT_EQ(renamed, 3);
}

}  // namespace
