// factsrun: the facts tool run through a pipe.

#include "factsrun.h"

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <sstream>

// Reads the tool's whole output through popen before closing the pipe, then splits it into lines
// and words. The other two functions work on that result, one picking lines by their first word,
// one turning a single field into a number.
facts_output run_facts(const std::string &arguments)
{
    facts_output out{-1, {}};
    FILE *pipe = popen((std::string("'") + VKR_FACTS + "' " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return out;
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        text.append(chunk, got);
    const int raw = pclose(pipe);
    // Death by a signal gives -1. The command runs under a shell, so a program it can't find shows
    // up as status 127.
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) {
        std::istringstream words(l);
        facts_line fields;
        for (std::string w; words >> w;)
            fields.push_back(w);
        out.lines.push_back(fields);
    }
    return out;
}

std::vector<facts_line> facts_of_kind(const facts_output &out, const std::string &kind)
{
    std::vector<facts_line> found;
    for (const facts_line &l : out.lines)
        if (!l.empty() && l[0] == kind)
            found.push_back(l);
    return found;
}

int32_t facts_number(const facts_line &l, size_t field)
{
    return field < l.size() ? std::stoi(l[field]) : -999;
}
