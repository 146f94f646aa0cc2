// The shared option reader over a small table: what it refuses and which
// argument it names, and what reaches the handlers, for command lines that
// mix operands, switches, values that look like options and "--".
#include "options/option_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each handler call as one word: "name=value", "name" for a switch, the
// operand itself; the handler named "--bad" refuses.
bool record(void* reading, const char* argument, const char* value)
{
    std::string* log = static_cast<std::string*>(reading);
    *log += std::string(argument) + (value != nullptr ? std::string("=") + value : std::string()) + " ";
    return std::string(argument) != "--bad" && std::string(argument) != "refused";
}

const option_entry ENTRIES[] = {
    {"--out", "-o", true, record},
    {"--flag", nullptr, false, record},
    {"--bad", nullptr, true, record},
};

struct reader_case {
    std::vector<const char*> arguments;
    option_read_fault fault;
    const char* named; // the argument the fault names
    const char* log;   // the handlers' calls, in order
};

TEST(OptionReader, ReadsAndRefusesAsTheTableSays)
{
    const reader_case cases[] = {
        {{"a", "--out", "x", "b"}, option_read_ok, nullptr, "a --out=x b "},
        {{"-o", "--flag", "--flag"}, option_read_ok, nullptr, "-o=--flag --flag "},
        {{"-", "--", "--flag", "-o"}, option_read_ok, nullptr, "- --flag -o "},
        {{"--out"}, option_read_missing_value, "--out", ""},
        {{"--out", "x", "-o", "y"}, option_read_repeated, "-o", "--out=x "},
        {{"--flag", "--flag"}, option_read_repeated, "--flag", "--flag "},
        {{"a", "--nope", "--out"}, option_read_unknown, "--nope", "a "},
        {{"--bad", "v", "a"}, option_read_refused, "--bad", "--bad=v "},
        {{"refused", "--nope"}, option_read_refused, "refused", "refused "},
    };
    for (const reader_case& one : cases) {
        std::vector<char*> argv{const_cast<char*>("prog")};
        for (const char* argument : one.arguments) {
            argv.push_back(const_cast<char*>(argument));
        }
        std::string log;
        const option_table table = {ENTRIES, 3, record};
        const option_read read = read_option_table(static_cast<int>(argv.size()), argv.data(), &table, &log);
        EXPECT_EQ(read.fault, one.fault) << one.log;
        if (one.named != nullptr) {
            EXPECT_STREQ(read.argument, one.named) << one.log;
        }
        EXPECT_EQ(log, one.log);
    }
}

TEST(OptionReader, HelpCountsOnlyBeforeTheEndOfOptions)
{
    char* before[] = {const_cast<char*>("prog"), const_cast<char*>("x"), const_cast<char*>("-h")};
    char* after[] = {const_cast<char*>("prog"), const_cast<char*>("--"), const_cast<char*>("--help")};
    EXPECT_TRUE(option_given(3, before, "--help", "-h"));
    EXPECT_FALSE(option_given(3, before, "--help", nullptr));
    EXPECT_FALSE(option_given(3, after, "--help", "-h"));
}

} // namespace
