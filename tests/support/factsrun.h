// factsrun: runs the facts tool (tools/facts) as the scripts run it and splits what it prints,
// for tests that take the demo's facts from the program.
#pragma once

#include <string>
#include <vector>

using facts_line = std::vector<std::string>;

struct facts_output {
    int status;                    // exit status, or -1 when it did not exit
    std::vector<facts_line> lines; // standard output, split at blanks
};

// VKr-ostrel-facts with arguments (a shell word list), its standard error dropped.
facts_output run_facts(const std::string &arguments);
// The lines whose first word is kind.
std::vector<facts_line> facts_of_kind(const facts_output &out, const std::string &kind);
// Field number field of a line as a number, or -999 when the line is shorter.
int32_t facts_number(const facts_line &l, size_t field);
