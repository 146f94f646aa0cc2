// The command-line reader tilvex-pack and tilvex-view share: a program's
// options as a table of {long name, short name, takes a value, handler},
// operands and options in any order, "--" ending the options. tilvex keeps
// its fixed argument order of its own (cli/).
#pragma once

#include <cstdint>

// Takes one option (`value` nullptr for a switch) or one operand (`argument`
// the operand, `value` nullptr) into the program's reading; false refuses the
// command, the reading then holding why.
typedef bool (*option_take)(void* reading, const char* argument, const char* value);

struct option_entry {
    const char* name;       // "--mode"
    const char* short_name; // "-o"; nullptr: none
    bool takes_value;       // the next argument is its value, whatever it starts with
    option_take take;
};

struct option_table {
    const option_entry* entries;
    int32_t count; // at most OPTION_TABLE_MOST
    option_take take_operand;
};

constexpr int32_t OPTION_TABLE_MOST = 64;

enum option_read_fault {
    option_read_ok,
    option_read_unknown,       // argument: the option
    option_read_missing_value, // argument: the option
    option_read_repeated,      // argument: the option
    option_read_refused,       // a handler refused: the reading says why
};

struct option_read {
    option_read_fault fault;
    const char* argument;
};

// Reads argv[1] to argv[argc - 1] through `table`: each option once, its
// value checked by its handler as it is met; the first fault.
option_read read_option_table(int argc, char** argv, const option_table* table, void* reading);

// Whether `name` (or `short_name`, when not nullptr) is given before any "--":
// for --help and --version, which win over any fault of the rest.
bool option_given(int argc, char** argv, const char* name, const char* short_name);

// True when `text` is `name`; false for a null name.
bool option_is(const char* text, const char* name);

// A decimal number from `lowest` to `highest`, digits only.
bool read_decimal(const char* text, int32_t lowest, int32_t highest, int32_t* number);
