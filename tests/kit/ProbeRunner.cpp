#include "ProbeRunner.h"

#include "GlTrace.h"
#include "TarnikApp.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

const std::string ProbePrefix = "tarnik-probe ";

// Reads one probe line (see probe.cpp), without its prefix.
ProbeFrame parseProbeLine(const std::string& line)
{
    std::istringstream in(line.substr(ProbePrefix.size()));
    ProbeFrame f;
    std::string frameWord, eyeWord, rotationWord;
    in >> frameWord >> f.frame >> eyeWord;
    for (int i = 0; i < 4; ++i)
        in >> f.state.eye[i];
    in >> rotationWord;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            in >> f.state.viewRotation[row][column];
    if (!in || frameWord != "frame" || eyeWord != "eye" || rotationWord != "viewRotation")
        throw std::runtime_error("unreadable probe line: " + line);
    return f;
}

// The last frame the probe reported so far.
ProbeFrame lastFrame(const TarnikApp& app)
{
    const std::vector<ProbeFrame> frames = probeFrames(app.stderrText());
    if (frames.empty())
        throw std::runtime_error("the program reported no frame; is it a probe build (tarnik_start_probe)?");
    return frames.back();
}

std::string tracePath()
{
    static int counter = 0;
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/tarnik-probe-" + std::to_string(getpid()) + "-" +
           std::to_string(++counter) + ".trace";
}

// Gives each state the view matrix of its frame (the probe counts frames from 1, the
// trace from 0; each frame ends with one buffer swap in both).
void addViewUploads(const std::string& path, const std::vector<int>& frameNumbers, CameraRun& run)
{
    const GlTrace trace(path);
    const double location = double(trace.uniformLocation("model_view"));
    if (location < 0)
        throw std::runtime_error("the program looked up no uniform \"model_view\"");

    for (size_t i = 0; i < run.states.size(); ++i) {
        const size_t index = size_t(frameNumbers[i] - 1);
        if (index >= trace.frames().size())
            throw std::runtime_error("the trace holds " + std::to_string(trace.frames().size()) +
                                     " frames, not frame " + std::to_string(frameNumbers[i]));
        // The same reading of a frame as the trace runner's (CameraCases.h).
        run.states[i].haveViewUpload = viewFromFrame(trace.frames()[index], location, run.states[i].viewUpload);
    }
}

CameraRun run(const std::string& program, const std::vector<CameraAction>& actions, bool traced)
{
    CameraRun result;
    const std::string path = traced ? tracePath() : "";
    try {
        TarnikOptions options;
        options.timeout = 30;  // a student's program that hangs costs half a minute per case
        if (traced)
            options.wrapper = {"apitrace", "trace", "--output", path};
        std::vector<int> frameNumbers;  // the probe's frame number of each state
        {
            TarnikApp app(program, options);
            const auto record = [&] {
                const ProbeFrame f = lastFrame(app);
                result.states.push_back(f.state);
                frameNumbers.push_back(f.frame);
            };
            record();
            for (const CameraAction& action : actions) {
                perform(app, action);
                record();
            }
            const int status = app.quit("q");
            if (status != 0)
                throw std::runtime_error("q ended the program with status " + std::to_string(status) +
                                         "; its standard error:\n" + app.stderrText());
        }
        if (traced)
            addViewUploads(path, frameNumbers, result);
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    if (traced)
        std::remove(path.c_str());
    return result;
}

}  // namespace

std::vector<ProbeFrame> probeFrames(const std::string& stderrText)
{
    std::vector<ProbeFrame> frames;
    std::istringstream in(stderrText);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, ProbePrefix.size(), ProbePrefix) == 0)
            frames.push_back(parseProbeLine(line));
    return frames;
}

CameraRun probeRunner(const std::string& program, const std::vector<CameraAction>& actions)
{
    return run(program, actions, false);
}

CameraRun tracedProbeRunner(const std::string& program, const std::vector<CameraAction>& actions)
{
    return run(program, actions, true);
}
