/*
 * Registers "classification", which loads a plain value into a structure built from an empty mask
 * and prints its level count and its plain, masked and parent forms.
 */
#include <iostream>

#include "accounts/account_structure.h"
#include "command.h"

namespace {

int Run(const std::vector<std::string>& args) {
    if (args.size() != 2) throw orvel::tool::UsageError{"classification takes an empty mask and a plain value"};
    orvel::TLXAccountStructure structure(args[0]);
    structure.SetValue(args[1]);
    // The parent form is the value up to one level less than its own.
    const int levels = structure.LevelCount();
    std::cout << "levels: " << levels << "\n"
              << "plain: " << structure.Value() << "\n"
              << "masked: " << structure.MaskedValue() << "\n"
              << "parent: " << structure.ValueUpToLevel(levels - 1) << "\n";
    return 0;
}

const orvel::tool::Registration reg{
    {"classification", "classification MASK VALUE",
     "Splits a plain classification by an empty mask (0.0.0.0.0.9.00.0.0.0.00.0000): level count, plain, masked "
     "and parent forms.",
     Run}};

}  // namespace
