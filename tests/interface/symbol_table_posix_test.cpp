// libtqedf.so exports the seven functions, with C linkage, and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace {

// name -> symbol type, as `nm -D --defined-only` lists the dynamic symbol table.
std::map<std::string, std::string> definedDynamicSymbols(const std::string& library)
{
    std::map<std::string, std::string> symbols;
    const std::string command = "nm -D --defined-only '" + library + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return symbols;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name) symbols[name] = type;
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return symbols;
}

TEST(SymbolTable, ExportsExactlyTheSevenFunctions)
{
    const std::map<std::string, std::string> expected = {
        {"tqEdfClose", "T"},          {"tqEdfOpenRead", "T"},      {"tqEdfOpenWrite", "T"},
        {"tqEdfReadAnnotation", "T"}, {"tqEdfReadNextData", "T"},  {"tqEdfWriteAnnotation", "T"},
        {"tqEdfWriteData", "T"},
    };
    EXPECT_EQ(definedDynamicSymbols(TQEDF_LIBRARY_FILE), expected);
}

}  // namespace
