// Detail lines for slips on the command line: a bitmap that cannot be opened,
// an option that is not one, a second file from a quoted pattern, arguments
// that are never read. The run itself goes on as the arguments say.
#pragma once

// After "Can't open": the system's reason, and for a name that starts with
// "-" and does not exist, the order of the arguments.
void explain_open_failure(const char* path);

// Before a conversion: anything about arguments 2 and later that the user
// would not see from the console text.
void explain_arguments(int argc, char** argv);
