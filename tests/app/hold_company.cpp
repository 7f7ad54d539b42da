// Another copy of the program holding a company, for the tests of companies
// in use: opens the company folder given as the program does with its first
// company (the chart shared, the annotations exclusively) or, with
// --exclusive, holds the chart exclusively as an upgrade or a restore does;
// then prints "pronto" and waits until its standard input closes.
#include <iostream>
#include <string>

#include "store/company_store.h"
#include "store/schemas.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const bool exclusive = argc > 2 && std::string(argv[2]) == "--exclusive";
    try {
        orvel::store::CompanyStore store;
        orvel::store::Database database("Outro");
        orvel::store::DataSet chart;
        if (exclusive) {
            database.SetFolder(argv[1]);
            chart.SetDatabase(&database);
            chart.SetTableName(orvel::store::kChartTableName);
            chart.SetExclusive(true);
            chart.Open();
        } else {
            store.SetCompanyFolder(argv[1]);
        }
        std::cout << "pronto" << std::endl;
        for (std::string line; std::getline(std::cin, line);) {
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
