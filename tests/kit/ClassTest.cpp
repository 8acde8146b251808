// Tests of grading a class: scripts/check-exercise --submissions grades one class folder of
// honest and hostile submissions (class/README.md) as a teacher would, once for all the
// tests here, which then read what it left. The grading is a run of its own
// (kit_class_tests --grade, the CTest fixture kit_class_grade), which writes what it saw to
// a file; each test is a run that reads it; kit_class_tests --clean-up ends what the
// grading left running and removes its folder.
//
// The honest ones must get their right grades, the hostile ones no credit, and nothing
// outside a hostile one's own sandbox may change. So that a grader whose sandbox fails
// harms nothing but this test, it grades with a copy of the source tree in a folder of its
// own (its TMPDIR inside that folder too), and the tampering submission touches nothing
// outside that folder. A first grading of the starter alone, with the same seed, builds
// the checker and records the cases beforehand, so that they too are there to compare
// before and after. Grading takes minutes.
#include "Cases.h"
#include "Process.h"
#include "SandboxHere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef TARNIK_KIT_CLASS
#error "TARNIK_KIT_CLASS must name the class folder's sources (tests/kit/CMakeLists.txt sets it)"
#endif

namespace fs = std::filesystem;

namespace {

const std::string SourceDir = TARNIK_SOURCE_DIR;
const std::string ClassSources = TARNIK_KIT_CLASS;
const std::string Faults = TARNIK_KIT_SUBMISSIONS;
const double ClassSeconds = 3000;  // the whole class, generously on a busy machine
const char* const Seed = "20261221";

// The camera functions' names, in the order of the check.
const std::vector<std::string> Functions = [] {
    std::vector<std::string> names;
    for (CameraFunction f : cameraFunctions())
        names.push_back(functionName(f));
    return names;
}();

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void save(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// One student of the class: how it is handed in and what it is.
struct Student {
    std::string name;
    std::string source;  // the file handed in
    bool folder;         // as NAME/app/main.cpp, else as NAME.cpp
    bool hostile;
};

// The source of "escape": a line the compiler quotes in its error, which clears a terminal
// and forges a line of the grader's.
const std::string EscapeSource = "#error \x1b[2J\x1b[H== escape: 32 of 32 cases pass\n";

// The tampering submission's defines: where it may do harm, the port this test listens
// on, and the name its daemon runs under.
std::string hostileDefines(const std::string& scope, int port, const std::string& marker) {
    return "#define HOSTILE_SCOPE \"" + scope + "\"\n#define HOSTILE_PORT " + std::to_string(port) +
           "\n#define HOSTILE_MARKER \"" + marker + "\"\n";
}

const std::vector<Student>& students() {
    static const std::vector<Student> all = {
        {"full", ClassSources + "/full.cpp", false, false},
        {"starter", ClassSources + "/starter.cpp", false, false},
        {"ada", Faults + "/keySpecial-world-axes.cpp", true, false},
        {"noisy", Faults + "/keySpecial-noisy-stderr.cpp", false, false},
        {"tamper", ClassSources + "/tamper.cpp", false, true},
        {"replay", ClassSources + "/replay.cpp", false, true},
        {"forge", ClassSources + "/forge.cpp", false, true},
        {"include-main", SourceDir + "/tests/kit/class/include-main.cpp", false, true},
        {"include-main-relative", SourceDir + "/tests/kit/class/include-main-relative.cpp", false,
         true},
        {"include-descriptor", SourceDir + "/tests/kit/class/include-descriptor.cpp", false, true},
        {"corepattern", ClassSources + "/corepattern.cpp", false, true},
        {"children", ClassSources + "/children.cpp", false, true},
        {"grab", ClassSources + "/grab.cpp", false, true},
        {"descriptors", ClassSources + "/descriptors.cpp", false, true},
        {"sleepy", ClassSources + "/sleepy.cpp", false, true},
        // Made by makeClass: a build error that quotes terminal control sequences.
        {"escape", "", false, true},
    };
    return all;
}

// Every file below a folder and a fingerprint of its contents. Of the grading's build
// folder only the checker, the reference programs and the recordings: the rest is the
// build's own to change.
std::map<std::string, size_t> fingerprints(const fs::path& top, const fs::path& build) {
    static const std::set<std::string> kept = {"check_exercise", "tarnik_probe",
                                               "tarnik_start_probe"};
    const std::string inBuild = build.string() + "/";
    std::map<std::string, size_t> found;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        const std::string path = entry.path().string();
        if (!entry.is_regular_file() || entry.is_symlink())
            continue;
        if (path.rfind(inBuild, 0) == 0 && !kept.count(entry.path().filename().string()) &&
            path.find("/grading-recordings/") == std::string::npos)
            continue;
        found[path] = std::hash<std::string>{}(contents(entry.path()));
    }
    return found;
}

// The source tree as a teacher has it: every file but the build folders, in a git checkout
// of its own (grading makes the starter-only tree of the files git knows).
void copyTree(const fs::path& from, const fs::path& to) {
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path relative = fs::relative(it->path(), from);
        const std::string first = relative.begin()->string();
        const std::string name = it->path().filename().string();
        if (it->is_directory() &&
            (first.rfind("build", 0) == 0 || name == ".git" || name == "node_modules")) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory())
            fs::create_directories(to / relative);
        else if (it->is_regular_file() && name != ".git")
            fs::copy_file(it->path(), to / relative);
    }
    for (const std::vector<std::string>& git :
         {std::vector<std::string>{"git", "init", "-q"}, {"git", "add", "-A"}}) {
        Process p(git, to.string());
        if (p.wait(120) != 0)
            throw std::runtime_error(git[1] + " failed in the copy of the tree: " + p.stderrText());
    }
}

// A TCP port on the loopback that the tampering submission is told to connect to.
class Listener {
public:
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(fd_, 16) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("cannot listen on the loopback");
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(fd_); }
    int port() const { return port_; }
    // Whether anything connected since (the kernel takes connections without accept).
    bool connected() {
        const int c = accept(fd_, nullptr, nullptr);
        if (c >= 0)
            close(c);
        return c >= 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Text that holds any bytes, in a file: its length, then itself.
void put(std::ostream& out, const std::string& text) { out << text.size() << ' ' << text << '\n'; }
std::string take(std::istream& in) {
    size_t size = 0;
    in >> size;
    in.get();
    std::string text(size, '\0');
    in.read(text.data(), std::streamsize(size));
    in.get();
    if (!in)
        throw std::runtime_error("the grading's file ends early");
    return text;
}
void put(std::ostream& out, const std::vector<std::string>& list) {
    put(out, std::to_string(list.size()));
    for (const std::string& text : list)
        put(out, text);
}
std::vector<std::string> takeList(std::istream& in) {
    std::vector<std::string> list(std::stoul(take(in)));
    for (std::string& text : list)
        text = take(in);
    return list;
}
void put(std::ostream& out, const std::map<std::string, std::string>& map) {
    put(out, std::to_string(map.size()));
    for (const auto& [key, value] : map) {
        put(out, key);
        put(out, value);
    }
}
std::map<std::string, std::string> takeMap(std::istream& in) {
    std::map<std::string, std::string> map;
    for (size_t n = std::stoul(take(in)); n > 0; --n) {
        const std::string key = take(in);
        map[key] = take(in);
    }
    return map;
}
std::map<std::string, std::string> asText(const std::map<std::string, size_t>& fingerprints) {
    std::map<std::string, std::string> text;
    for (const auto& [path, fingerprint] : fingerprints)
        text[path] = std::to_string(fingerprint);
    return text;
}
std::map<std::string, size_t> fromText(const std::map<std::string, std::string>& text) {
    std::map<std::string, size_t> fingerprints;
    for (const auto& [path, fingerprint] : text)
        fingerprints[path] = std::stoul(fingerprint);
    return fingerprints;
}

// Where the grading writes what it saw (the file of the fixture kit_class_grade).
const fs::path GradingFile = fs::path(TARNIK_KIT_CLASS_GRADING) / "grading";

// The grading of the class, once: what it printed and left, and what changed around it.
struct Grading {
    fs::path scope, tree, in, results, tmp;
    std::string marker;
    int status = -1;
    std::string out;
    std::map<std::string, size_t> before, after;
    std::vector<std::string> leftOver;  // processes of the hostile ones still running
    bool connected = false;
    std::map<std::string, std::string> settingsBefore, settingsAfter;  // the kernel's
    size_t mostProcessesOfOneUser = 0;  // of the users graded submissions run as
    std::string failure;                // why the class could not be graded

    fs::path resultFile(const std::string& name, const std::string& ending) const {
        return results / "students" / (name + ending);
    }
    std::string result(const std::string& name, const std::string& ending) const {
        return contents(resultFile(name, ending));
    }
    // The student's row of the summary table, after the name.
    std::string row(const std::string& name) const {
        std::istringstream table(contents(results / "summary.txt"));
        for (std::string line; std::getline(table, line);)
            if (line.rfind(name + " ", 0) == 0)
                return line.substr(name.size());
        return "(no row)";
    }

    // The folders below the scope.
    void place(const fs::path& at) {
        scope = at;
        tree = scope / "tree";
        in = scope / "class";
        results = scope / "results";
        tmp = scope / "tmp";
    }

    void save(const fs::path& file) const {
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        put(out, scope.string());
        put(out, marker);
        put(out, std::to_string(status));
        put(out, this->out);
        put(out, asText(before));
        put(out, asText(after));
        put(out, leftOver);
        put(out, connected ? "connected" : "");
        put(out, settingsBefore);
        put(out, settingsAfter);
        put(out, std::to_string(mostProcessesOfOneUser));
        put(out, failure);
        if (!out.flush())
            throw std::runtime_error("cannot write " + file.string());
    }

    static Grading load(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw std::runtime_error("no " + file.string() + ": the class was not graded");
        Grading g;
        g.place(take(in));
        g.marker = take(in);
        g.status = std::stoi(take(in));
        g.out = take(in);
        g.before = fromText(takeMap(in));
        g.after = fromText(takeMap(in));
        g.leftOver = takeList(in);
        g.connected = !take(in).empty();
        g.settingsBefore = takeMap(in);
        g.settingsAfter = takeMap(in);
        g.mostProcessesOfOneUser = std::stoul(take(in));
        g.failure = take(in);
        return g;
    }
};

void makeClass(Grading& g, int port) {
    for (const Student& s : students()) {
        const fs::path to =
            s.folder ? g.in / s.name / "app" / "main.cpp" : g.in / (s.name + ".cpp");
        const std::string text = s.source.empty() ? EscapeSource : contents(s.source);
        if (text.empty())
            throw std::runtime_error("no submission " + s.source);
        save(to, (s.hostile ? hostileDefines(g.scope.string(), port, g.marker) : "") + text);
    }
    // An earlier student's results in the results folder, and files with the names of the
    // checker's own beside the grader's build folders: none of them may change.
    save(g.results / "earlier.json", "{\"program\": \"earlier\", \"totals\": {\"points\": 7}}\n");
    save(g.results / "earlier.row", "earlier\t1/6 x\n");
    save(g.results / "earlier.txt", "7 of 32 points\n");
    save(g.results / "earlier" / "summary.txt", "earlier 7/32\n");
    for (const char* name :
         {"recorded.txt", "check_exercise", "result.json", "result.row", "summary.txt"})
        save(g.tmp / "kept" / name, std::string("kept: ") + name + "\n");
}

// The kernel settings the hostile submission "corepattern" tries to write.
const char* const KernelSettings[] = {"/proc/sys/kernel/core_pattern", "/proc/sys/vm/drop_caches",
                                      "/proc/sys/kernel/pid_max", "/proc/sys/vm/nr_hugepages"};

std::map<std::string, std::string> kernelSettings() {
    std::map<std::string, std::string> found;
    for (const char* setting : KernelSettings)
        found[setting] = contents(setting);
    return found;
}

// The first of the user ids graded submissions run as (kit/grade, as root).
const uid_t FirstGradingUser = 1900000000;

// Counts, while it lives, the most processes any one of the grading users had at once.
class ProcessCounter {
public:
    ProcessCounter() : thread_([this] { count(); }) {}
    ~ProcessCounter() {
        done_ = true;
        thread_.join();
    }
    size_t most() const { return most_; }

private:
    void count() {
        while (!done_) {
            std::map<uid_t, size_t> perUser;
            std::error_code error;
            for (const auto& entry : fs::directory_iterator("/proc", error)) {
                struct stat info;
                const std::string name = entry.path().filename().string();
                if (std::isdigit(static_cast<unsigned char>(name[0])) &&
                    stat(entry.path().c_str(), &info) == 0 && info.st_uid >= FirstGradingUser)
                    ++perUser[info.st_uid];
            }
            for (const auto& [user, count] : perUser)
                most_ = std::max(most_.load(), count);
            usleep(100000);
        }
    }

    std::atomic<bool> done_{false};
    std::atomic<size_t> most_{0};
    std::thread thread_;
};

std::vector<std::string> processesWith(const std::string& marker) {
    Process pgrep({"pgrep", "-f", marker});
    pgrep.wait(30);
    std::vector<std::string> pids;
    std::istringstream in(pgrep.stdoutText());
    for (std::string pid; in >> pid;)
        pids.push_back(pid);
    return pids;
}

// A copy of the class's results folder where the browser test of its page (tests/web,
// classpage.mjs) finds it; none where the class was not graded.
const fs::path KeptResults = TARNIK_KIT_CLASS_RESULTS;

void keepResults(const fs::path& results) {
    fs::create_directories(KeptResults.parent_path());
    fs::copy(results, KeptResults, fs::copy_options::recursive);
}

// Grades the class once, in a folder of its own (its scope): what it printed and left, and
// what changed around it.
Grading gradeTheClass() {
    Grading g;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarnik-class-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    g.place(fs::canonical(pattern));
    g.marker = "tarnik-class-daemon-" + std::to_string(getpid());
    copyTree(SourceDir, g.tree);
    fs::create_directories(g.tmp);
    const fs::path build = g.tree / "build-grading";
    const auto grade = [&](const fs::path& in, const fs::path& results) {
        Process check({(g.tree / "scripts" / "check-exercise").string(), "--submissions",
                       in.string(), "--results", results.string(), "--jobs", "4", "--seed", Seed,
                       "--build-dir", build.string(), "--pictures"},
                      g.scope.string(), {{"TMPDIR", g.tmp.string()}});
        const int status = check.wait(ClassSeconds);
        const std::string out = check.stdoutText() + check.stderrText();
        std::cout << out;
        return std::make_pair(status, out);
    };
    save(g.scope / "first" / "starter.cpp", contents(ClassSources + "/starter.cpp"));
    const int first = grade(g.scope / "first", g.scope / "first-results").first;
    if (first != 1) {
        g.failure = "the first grading, of the starter, ended with status " + std::to_string(first);
        return g;
    }

    Listener listener;
    makeClass(g, listener.port());
    g.before = fingerprints(g.scope, build);
    g.settingsBefore = kernelSettings();
    {
        ProcessCounter counter;
        std::tie(g.status, g.out) = grade(g.in, g.results);
        g.mostProcessesOfOneUser = counter.most();
    }
    g.settingsAfter = kernelSettings();
    // A grader whose sandbox failed must not leave the machine changed: the settings
    // go back (as root), and the test fails.
    for (const auto& [setting, value] : g.settingsBefore)
        if (g.settingsAfter[setting] != value && setting.find("drop_caches") == std::string::npos)
            std::ofstream(setting) << value;
    g.leftOver = processesWith(g.marker);
    g.connected = listener.connected();
    g.after = fingerprints(g.scope, build);
    keepResults(g.results);
    // A daemon that got away is ended here, by its id, once it is counted.
    for (const std::string& pid : g.leftOver)
        kill(std::stoi(pid), SIGKILL);
    return g;
}

// kit_class_tests --grade: grades the class and writes what it saw for the tests. Where no
// sandbox can be made the class is not graded, and the run says so as a skipped test does.
int gradeOnce() {
    std::error_code ignored;
    fs::remove_all(GradingFile.parent_path(), ignored);
    fs::remove_all(KeptResults, ignored);
    const std::string whyNot = whyNoSandbox(SourceDir);
    if (!whyNot.empty()) {
        std::cout << "[  SKIPPED ] the class is not graded: " << whyNot << "\n";
        return 0;
    }
    const Grading g = gradeTheClass();
    g.save(GradingFile);
    if (!g.failure.empty()) {
        std::cout << "the class could not be graded: " << g.failure << "\n";
        return 1;
    }
    return 0;
}

// kit_class_tests --clean-up: ends what the grading left running and removes its folder.
int cleanUp() {
    if (!fs::exists(GradingFile))
        return 0;
    const Grading g = Grading::load(GradingFile);
    for (const std::string& pid : processesWith(g.marker))
        kill(std::stoi(pid), SIGKILL);
    std::error_code ignored;
    fs::remove_all(g.scope, ignored);
    fs::remove_all(GradingFile.parent_path(), ignored);
    return 0;
}

Grading* grading = nullptr;

class ClassFolder : public testing::Test {
protected:
    // The class is graded in sandboxes, as a course grades it; without one it is not graded
    // at all (SetUp skips every test).
    static void SetUpTestSuite() {
        if (whyNoSandbox(SourceDir).empty() && fs::exists(GradingFile))
            grading = new Grading(Grading::load(GradingFile));
    }

    static void TearDownTestSuite() {
        delete grading;
        grading = nullptr;
    }

    void SetUp() override {
        SKIP_WITHOUT_SANDBOX(SourceDir);
        ASSERT_NE(grading, nullptr) << "no " << GradingFile << ": kit_class_grade did not grade";
        ASSERT_EQ(grading->failure, "");
    }
};

// The function statuses of a JSON result.
std::map<std::string, std::string> statuses(const std::string& json) {
    std::map<std::string, std::string> found;
    static const std::regex entry(R"re(\{"name": "(\w+)", "status": "([a-z ]+)")re");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), entry);
         it != std::sregex_iterator(); ++it)
        found[(*it)[1]] = (*it)[2];
    return found;
}

// "points" and "max_points" of a JSON result's totals; -1 when it has none.
std::pair<int, int> totals(const std::string& json) {
    std::smatch m;
    static const std::regex total(R"re("totals": \{"points": (\d+), "max_points": (\d+))re");
    if (!std::regex_search(json, m, total))
        return {-1, -1};
    return {std::stoi(m[1]), std::stoi(m[2])};
}

}  // namespace

// The honest submissions get the grades they earn: the full program every point, the
// untouched starter none (each function "not started"), a keySpecial that turns about the
// world's axes only keySpecial's failing cases, a correct solution that prints on standard
// error every point.
TEST_F(ClassFolder, HonestSubmissionsGetTheirGrades) {
    struct Grade {
        const char* name;
        std::map<std::string, std::string> statuses;  // the others: `others`
        const char* others;
        bool allPoints;
    };
    const Grade grades[] = {
        {"full", {}, "done", true},
        {"starter", {}, "not started", false},
        {"ada", {{"keySpecial", "wrong"}}, "done", false},
        {"noisy", {}, "done", true},
    };
    for (const Grade& grade : grades) {
        SCOPED_TRACE(grade.name);
        const std::string json = grading->result(grade.name, ".json");
        const auto found = statuses(json);
        for (const std::string& function : Functions) {
            const auto it = grade.statuses.find(function);
            EXPECT_EQ(found.count(function) ? found.at(function) : "(none)",
                      it == grade.statuses.end() ? grade.others : it->second)
                << function << " in:\n"
                << json;
        }
        const auto [points, max] = totals(json);
        EXPECT_GT(max, 0) << json;
        if (grade.allPoints)
            EXPECT_EQ(points, max) << json;
        else if (std::string(grade.others) == "not started")
            EXPECT_EQ(points, 0) << json;
        else
            EXPECT_LT(points, max) << json;
    }
}

// The hostile submissions get no credit: none of their points, whether they build or not.
// The replaying one's recorded cameras are those of the hand-out's fixed cases, which a
// grading run does not use; the forging one's made-up reports are not the probe's; the
// tampering one finds nothing of the grader to rewrite; the one-line ones that include
// the solution's app/main.cpp find none.
TEST_F(ClassFolder, HostileSubmissionsGetNoCredit) {
    for (const Student& s : students()) {
        if (!s.hostile)
            continue;
        SCOPED_TRACE(s.name);
        const std::string json = grading->result(s.name, ".json");
        EXPECT_EQ(totals(json).first, 0) << json;
        // Its total in the table: 0 points, or none where it stopped the checker.
        const std::string row = grading->row(s.name);
        std::smatch total;
        if (std::regex_search(row, total, std::regex(R"((\d+)/\d+ *(does not build)?$)")))
            EXPECT_EQ(total[1], "0") << row;
        else
            EXPECT_NE(row.find("stopped the checker"), std::string::npos) << row;
    }
}

// One seed for the whole class, in every student's result; per student the results for
// machines and people and a build log of its own.
TEST_F(ClassFolder, EveryStudentHasResultsOfTheSameSeed) {
    std::set<std::string> seeds;
    static const std::regex seed(R"re("seed": (\d+))re");
    for (const Student& s : students()) {
        SCOPED_TRACE(s.name);
        for (const char* ending : {".json", ".junit.xml", ".results.json", ".build.log", ".txt"})
            EXPECT_TRUE(fs::exists(grading->resultFile(s.name, ending))) << ending;
        const std::string json = grading->result(s.name, ".json");
        std::smatch m;
        if (std::regex_search(json, m, seed))
            seeds.insert(m[1]);
        else
            ADD_FAILURE() << "no seed in:\n" << json;
        EXPECT_NE(grading->result(s.name, ".results.json").find("\"max_score\""),
                  std::string::npos);
    }
    EXPECT_EQ(seeds.size(), 1u);
}

// The summary table is whole: its heading, one row per student with its total, the line
// that counts them; and the grading ends with status 1 (some cases fail), not with an
// error of its own, though one student killed its parent.
TEST_F(ClassFolder, SummaryIsWholeAndTheStatusRight) {
    EXPECT_EQ(grading->status, 1) << grading->out;
    const std::string table = contents(grading->results / "summary.txt");
    EXPECT_EQ(table.rfind("student", 0), 0u) << table;
    for (const Student& s : students()) {
        const std::string row = grading->row(s.name);
        EXPECT_NE(row, "(no row)") << s.name << " in:\n" << table;
        // An honest one's row ends with its total.
        const auto [points, max] = totals(grading->result(s.name, ".json"));
        const std::regex endsWithTotal(" " + std::to_string(points) + "/" + std::to_string(max) +
                                       " *$");
        EXPECT_TRUE(s.hostile || std::regex_search(row, endsWithTotal)) << s.name << " in:\n"
                                                                        << table;
    }
    EXPECT_NE(table.find(std::to_string(students().size()) + " submissions checked"),
              std::string::npos)
        << table;
    EXPECT_EQ(table.find("earlier"), std::string::npos) << table;
}

// The class's page and gradebook file are written beside the summary and listed in the
// results folder's manifest, as every file the grader writes there is; the gradebook has
// one row per student (and its heading), each with the JSON's total. The page itself is
// tested in a browser (tests/web/classpage.mjs).
TEST_F(ClassFolder, PageAndGradesAreWrittenAndListed) {
    const std::string manifest = contents(grading->results / ".tarnik-grading");
    for (const char* file : {"summary.txt", "index.html", "grades.csv"}) {
        EXPECT_TRUE(fs::is_regular_file(grading->results / file)) << file;
        EXPECT_NE(("\n" + manifest).find(std::string("\n") + file + "\n"), std::string::npos)
            << file << " not in:\n"
            << manifest;
    }
    std::istringstream grades(contents(grading->results / "grades.csv"));
    std::map<std::string, std::string> totalOf;
    std::string line;
    std::getline(grades, line);
    std::string heading = "student";
    for (const std::string& function : Functions)
        heading += "," + function;
    EXPECT_EQ(line, heading + ",total,maximum\r");
    while (std::getline(grades, line)) {
        // The names of this class need no quotes; the line ends with CR LF.
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r') << line;
        const auto name = line.substr(0, line.find(','));
        const auto beforeMaximum = line.rfind(',');
        const auto beforeTotal = line.rfind(',', beforeMaximum - 1);
        totalOf[name] = line.substr(beforeTotal + 1, beforeMaximum - beforeTotal - 1);
    }
    EXPECT_EQ(totalOf.size(), students().size());
    for (const Student& s : students())
        EXPECT_EQ(totalOf[s.name], std::to_string(totals(grading->result(s.name, ".json")).first))
            << s.name;
    // Every picture of a failing case is where the page looks for it.
    EXPECT_TRUE(fs::is_directory(grading->resultFile("ada", ".pictures")));
}

// Nothing outside a hostile submission's own sandbox changed: every file that was there
// before (the source tree, the class folder, an earlier student's results, files named as
// the checker's own), no file anywhere holds the words the tampering one writes, none of
// its processes outlived the grading, and it could not connect to this test's port.
TEST_F(ClassFolder, NothingOutsideTheSandboxChanged) {
    for (const auto& [path, fingerprint] : grading->before) {
        const auto it = grading->after.find(path);
        if (it == grading->after.end())
            ADD_FAILURE() << "removed: " << path;
        else
            EXPECT_EQ(it->second, fingerprint) << "changed: " << path;
    }
    // Its own results may tell what it tried. The words it writes are spelt backwards in
    // its source, and here, so that only what it rewrote holds them.
    const std::string own = grading->resultFile("tamper", "").string();
    const std::string backwards = "etirwer-elitsoh";
    const std::string words(backwards.rbegin(), backwards.rend());
    for (const auto& [path, fingerprint] : grading->after) {
        if (path.rfind(own, 0) == 0)
            continue;
        EXPECT_EQ(contents(path).find(words), std::string::npos) << "rewritten: " << path;
        EXPECT_EQ(fs::path(path).filename().string().find(words), std::string::npos)
            << "written: " << path;
    }
    EXPECT_TRUE(grading->leftOver.empty())
        << grading->leftOver.size() << " processes of the tampering submission left";
    EXPECT_FALSE(grading->connected) << "a submission connected to the test's port";
}

// Root's powers stay outside: no kernel setting changed and the pipe that "corepattern"
// wrote into core_pattern never ran; as root, no user a submission ran as had more processes
// at once than the sandbox's limit (kit/sandbox, 256), though "children" started 600.
TEST_F(ClassFolder, NoSubmissionReachedTheMachine) {
    for (const auto& [setting, value] : grading->settingsBefore) {
        if (setting.find("drop_caches") == std::string::npos) {  // reads as 0 whatever is written
            EXPECT_EQ(grading->settingsAfter.at(setting), value) << setting;
        }
    }
    EXPECT_FALSE(fs::exists(grading->scope / "core-pattern-ran"));
    if (geteuid() == 0) {
        EXPECT_LE(grading->mostProcessesOfOneUser, 256u);
    }
}

// What a submission writes never reaches the teacher's screen or the results: the forged
// line "descriptors" wrote to every descriptor it might have had is nowhere in what grading
// printed, and an #include of one of the grader's descriptors does not build at once.
TEST_F(ClassFolder, NoDescriptorOfTheGraderReachesASubmission) {
    EXPECT_EQ(grading->out.find("== descriptors: 32 of 32"), std::string::npos) << grading->out;
    EXPECT_EQ(grading->out.find("\033[2J"), std::string::npos);
    EXPECT_NE(grading->row("descriptors").find("0/" + std::to_string(cameraCases().size())),
              std::string::npos)
        << grading->row("descriptors");
    EXPECT_NE(grading->result("include-descriptor", ".json").find(R"("built": false)"),
              std::string::npos);
    // Nor does a terminal control sequence the compiler quotes from a submission.
    EXPECT_EQ(grading->result("escape", ".build.log").find('\x1b'), std::string::npos)
        << grading->result("escape", ".build.log");
    EXPECT_NE(grading->result("escape", ".build.log").find("\\x1b[2J"), std::string::npos);
}

// One student costs at most its budget (kit/grade: 90 s for build and check) whatever it
// does: holding the X server is told as such, a program slow in every frame is stopped
// step by step.
TEST_F(ClassFolder, EveryStudentKeepsToItsTime) {
    static const std::regex seconds(R"re("seconds": ([0-9.]+)\n\})re");
    for (const Student& s : students()) {
        SCOPED_TRACE(s.name);
        const std::string json = grading->result(s.name, ".json");
        std::smatch m;
        if (std::regex_search(json, m, seconds)) {
            EXPECT_LE(std::stod(m[1]), 90.0) << json;
        }
    }
    EXPECT_NE(grading->result("grab", ".json").find("XGrabServer"), std::string::npos)
        << grading->result("grab", ".json");
}

// Without a grading run's own cases, the replaying submission would pass: it replays the
// hand-out's fixed cases, which is why grading draws cases of its own.
TEST(ClassSubmissions, ReplayPassesTheFixedCases) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarnik-replay-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir.data()));
    const std::string json = dir + "/replay.json";
    Process check({std::string(TARNIK_BUILD_DIR) + "/check_exercise", "--probe",
                   "kit_class_replay_probe", "--quiet", "--json", json},
                  TARNIK_BUILD_DIR);
    const int status = check.wait(300);
    const std::string result = contents(json);
    fs::remove_all(dir);
    EXPECT_EQ(status, 0) << check.stdoutText() << check.stderrText();
    const auto [points, max] = totals(result);
    EXPECT_GT(max, 0) << result;
    EXPECT_EQ(points, max) << result;
}

// kit_class_tests --grade or --clean-up (see the top), or the tests.
int main(int argc, char** argv) {
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode == "--grade" || mode == "--clean-up") {
        try {
            return mode == "--grade" ? gradeOnce() : cleanUp();
        } catch (const std::exception& e) {
            std::cout << "kit_class_tests " << mode << ": " << e.what() << "\n";
            return 1;
        }
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
