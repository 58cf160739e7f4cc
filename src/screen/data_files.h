// What the program says when one of its data files cannot be used.
#pragma once

// Leaves graphics if they were entered, writes on the text screen that the
// file is missing and where to find help, and ends the program with code 0.
[[noreturn]] void EndForMissingDataFile(const char* name);
