/*
 * Walks a command line from left to right against a program's option table and stops at the first
 * fault. Each operand or option goes to a handler, which keeps what it takes in the caller's
 * `reading`; what was stored before a fault stays there. option_given is a separate scan that
 * knows no table, and read_decimal a strict parser for bounded numbers.
 */
#include "options/option_reader.h"

#include <cstring>

namespace {

// The entry that `argument` names; nullptr when none.
const option_entry* find_entry(const option_table* table, const char* argument, int32_t* index)
{
    for (int32_t n = 0; n < table->count; ++n) {
        const option_entry& entry = table->entries[n];
        if (option_is(argument, entry.name) || option_is(argument, entry.short_name)) {
            *index = n;
            return &entry;
        }
    }
    return nullptr;
}

option_read fault(option_read_fault kind, const char* argument)
{
    option_read result;
    result.fault = kind;
    result.argument = argument;
    return result;
}

} // namespace

bool option_is(const char* text, const char* name)
{
    return name != nullptr && std::strcmp(text, name) == 0;
}

bool option_given(int argc, char** argv, const char* name, const char* short_name)
{
    // Values are not told apart from options here: in "-o --help" the --help counts.
    for (int i = 1; i < argc && !option_is(argv[i], "--"); ++i) {
        if (option_is(argv[i], name) || option_is(argv[i], short_name)) {
            return true;
        }
    }
    return false;
}

option_read read_option_table(int argc, char** argv, const option_table* table, void* reading)
{
    bool seen[OPTION_TABLE_MOST] = {};
    // Each program's table is held to the bound where it is written; this
    // only keeps a wrong table from reading past `seen`.
    if (table->count > OPTION_TABLE_MOST) {
        return fault(option_read_unknown, argc > 1 ? argv[1] : "");
    }
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // A lone "-" is an operand, and so is everything after "--".
        if (options_ended || argument[0] != '-' || argument[1] == '\0') {
            if (!table->take_operand(reading, argument, nullptr)) {
                return fault(option_read_refused, argument);
            }
            continue;
        }
        if (option_is(argument, "--")) {
            options_ended = true;
            continue;
        }
        int32_t index = 0;
        const option_entry* entry = find_entry(table, argument, &index);
        if (entry == nullptr) {
            return fault(option_read_unknown, argument);
        }
        if (entry->takes_value && i + 1 >= argc) {
            return fault(option_read_missing_value, argument);
        }
        // Marked by table row, so the long and the short name of one option count as the same
        // option.
        if (seen[index]) {
            return fault(option_read_repeated, argument);
        }
        seen[index] = true;
        // Moving `i` onto the value keeps the loop from reading it again as an operand or option.
        const char* value = entry->takes_value ? argv[++i] : nullptr;
        if (!entry->take(reading, argument, value)) {
            return fault(option_read_refused, argument);
        }
    }
    return fault(option_read_ok, nullptr);
}

bool read_decimal(const char* text, int32_t lowest, int32_t highest, int32_t* number)
{
    if (*text == '\0') {
        return false;
    }
    int64_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
        value = value * 10 + (*c - '0');
        // Tested after each digit, so `value` enters the next multiplication no larger than
        // `highest` and cannot overflow 64 bits. Leading zeros pass: "007" is 7.
        if (value > highest) {
            return false;
        }
    }
    if (value < lowest) {
        return false;
    }
    *number = static_cast<int32_t>(value);
    return true;
}
