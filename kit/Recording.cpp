/*
 * Turns runs of the full program and the starter into recorded.txt, and reads that text back.
 * Recording takes the full program through all cases first, passes the start cameras measured
 * there on to the starter's runs, and writes the folder only after both have succeeded. Reading
 * attaches each state to the case named last, then holds the result against the case list of the
 * same seed, so a caller gets either a recording with a state for each step or an exception.
 */
#include "Recording.h"

#include "Judge.h"
#include "ProbeRun.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace {

// A run of one of the project's own programs, which keep nothing of their own between
// cases: in a shared start, unless something went wrong there.
// `c` sends its actions from `start`.
ProbeRun mustRun(ProbeRuns& runs, const std::string& program, const CameraCase& c,
                 const std::string& start, bool picture, const std::string& what) {
    ProbeRun run = runs.run(start, c.actions, picture);
    // Trouble in a start that earlier cases used may stem from them, so it counts only if it comes
    // again in a fresh start. A case that was already the first in its start is not repeated.
    if (run.trouble != ProbeRun::None && runs.shared())
        run = runs.runAlone(start, c.actions, picture);
    if (run.trouble != ProbeRun::None)
        throw std::runtime_error("recording " + what + ": " + program + ": " +
                                 troubleWords(c, run));
    return run;
}

// The case's set-up as a case of its own, sent from the program's own start.
CameraCase setupOf(const CameraCase& c) {
    // troubleWords() gets this case along with its run, so the run's action index counts the
    // set-up's actions, not those of the case itself.
    CameraCase setup = c;
    setup.start.clear();
    setup.actions = c.setup;
    return setup;
}

// The cases in words, for messages: "the cases of seed 7", "the fixed cases".
std::string casesWords(const std::optional<uint32_t>& seed) {
    // Tests whether a seed is present, not its value: seed 0 is a seed like any other.
    return seed ? "the cases of seed " + std::to_string(*seed) : "the fixed cases";
}

// Equal action lists give equal text, which lets record() look up a set-up it has already run. No
// actions give an empty key.
std::string key(const std::vector<CameraAction>& actions) {
    std::string text;
    for (const CameraAction& a : actions)
        text += a.describe() + "; ";
    return text;
}

}  // namespace

Recording readRecording(const std::string& dir, const std::optional<uint32_t>& seed) {
    const std::string path = dir + "/recorded.txt";
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("the recorded results " + path + " are missing");
    Recording recording;
    // Points into the map, whose elements stay where they are as later cases are added.
    RecordedCase* current = nullptr;
    std::optional<uint32_t> recordedSeed;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        std::string rest;
        // A line of one word leaves `rest` empty.
        std::getline(words >> std::ws, rest);
        const auto bad = [&] {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": cannot read \"" +
                                     line + "\"");
        };
        // The seed line counts once and only before the first case; anywhere else it falls through
        // to bad().
        if (word == "seed" && !current && !recordedSeed) {
            recordedSeed = readSeed(rest);
            if (!recordedSeed)
                bad();
        } else if (word == "case") {
            // A second block for the same case would append to the first one's states, so a
            // repeated id is refused.
            if (recording.count(rest))
                bad();
            current = &recording[rest];
        } else if (current && word == "start") {
            current->start = rest == "none" ? "" : rest;
        } else if (current && (word == "expected" || word == "starter")) {
            std::istringstream r(rest);
            size_t step = 0;
            std::string stateText;
            r >> step;
            std::getline(r >> std::ws, stateText);
            std::vector<CameraState>& states =
                word == "expected" ? current->expected : current->starter;
            CameraState s;
            // States must come in order without gaps: after steps 0 and 1 the next line has to say
            // 2.
            if (step != states.size() || !CameraState::parse(stateText, s))
                bad();
            states.push_back(s);
        } else {
            bad();
        }
    }
    // Two absent seeds compare equal, while an absent one differs from any number, so fixed and
    // drawn cases never mix.
    if (recordedSeed != seed)
        throw std::runtime_error(path + " holds " + casesWords(recordedSeed) + ", not " +
                                 casesWords(seed) + "; record them again");
    for (const CameraCase& c : cameraCases(seed)) {
        const auto it = recording.find(c.id);
        if (it == recording.end())
            throw std::runtime_error(path + " holds no results for the case " + c.id +
                                     "; record again");
        // One state for the first frame and one after each action: three actions need four states,
        // numbered 0 to 3.
        const size_t steps = c.actions.size() + 1;
        if (it->second.expected.size() != steps || it->second.starter.size() != steps ||
            (c.start.empty() && it->second.start.empty()))
            throw std::runtime_error(path + " holds incomplete results for the case " + c.id +
                                     "; record again");
    }
    return recording;
}

void record(const std::string& dir, const std::string& fullProbe, const std::string& starterProbe,
            const std::optional<uint32_t>& seed) {
    // Collected in memory, so a run that throws leaves an earlier recorded.txt untouched.
    std::ostringstream out;
    if (seed)
        out << "seed " << *seed << "\n";
    out << "# The camera cases' expected results, recorded from " << fullProbe
        << ", and what the starter (" << starterProbe << ") does in them.\n"
        << "# Data only, written by check_exercise --record; see kit/Recording.h.\n";
    std::map<std::string, std::string> starts;  // the recorded start of each set-up
    const std::vector<CameraCase> cases = cameraCases(seed);
    // The full program's runs first, then the starter's: one program runs at a time.
    std::vector<std::string> caseStarts;
    std::vector<ProbeRun> expectedRuns, starterRuns;
    ProbeRuns full(fullProbe);
    for (size_t i = 0; i < cases.size(); ++i) {
        const CameraCase& c = cases[i];
        std::cout << "recording " << i + 1 << "/" << cases.size() << ": "
                  << functionName(c.function) << ", " << c.name << std::endl;
        std::string recordedStart;
        if (c.start.empty()) {
            // Cases with the same set-up share one run of it, and so exactly the same start
            // camera. mustRun() has thrown on any trouble, so the last state is the camera after
            // the final set-up action.
            const std::string setup = key(c.setup);
            if (!starts.count(setup))
                starts[setup] =
                    mustRun(full, fullProbe, setupOf(c), "", false, "the set-up of " + c.id)
                        .states.back()
                        .startText();
            recordedStart = starts[setup];
        }
        // Stays empty for a case with a fixed start, which keeps the list in step with `cases`.
        caseStarts.push_back(recordedStart);
        expectedRuns.push_back(
            mustRun(full, fullProbe, c, c.probeStart(recordedStart), true, c.id));
    }
    // `full` lives until the function returns, so its program has to be ended here before the
    // starter's takes the keyboard focus.
    full.endStart();
    ProbeRuns starters(starterProbe);
    // The starter begins from the camera the full program reached, not from one of its own set-up,
    // so both sets of states share a start.
    for (size_t i = 0; i < cases.size(); ++i)
        starterRuns.push_back(mustRun(starters, starterProbe, cases[i],
                                      cases[i].probeStart(caseStarts[i]), false, cases[i].id));
    for (size_t i = 0; i < cases.size(); ++i) {
        const CameraCase& c = cases[i];
        const std::string& recordedStart = caseStarts[i];
        const ProbeRun& expected = expectedRuns[i];
        const ProbeRun& starter = starterRuns[i];
        out << "case " << c.id << "\n"
            << "start " << (recordedStart.empty() ? "none" : recordedStart) << "\n";
        for (size_t s = 0; s < expected.states.size(); ++s)
            out << "expected " << s << " " << expected.states[s].text() << "\n";
        for (size_t s = 0; s < starter.states.size(); ++s)
            out << "starter " << s << " " << starter.states[s].text() << "\n";
        if (expected.havePicture)
            expected.picture.writePng(dir + "/" + c.id + ".png");
    }
    std::ofstream file(dir + "/recorded.txt");
    file << out.str();
    // A failed open shows here too, since it leaves the stream in a failed state.
    if (!file)
        throw std::runtime_error("cannot write " + dir + "/recorded.txt");
}
